// Bootstrap placeholder: replaced by the console-font converter.
#include <fstream>
int main(int, char** argv) {
    std::ofstream out(argv[2]);
    out << "// placeholder\n";
    return 0;
}
