// Program entry of QL785.
int main() { return 0; }
