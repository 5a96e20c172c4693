/*
 * Loads a GPIB driver library at run time and puts its C calls behind the Ni488 interface.
 * LoadNi488 goes through the names in order; TryLibrary opens one, looks up the three calls and
 * gives the handle to a LoadedNi488, or closes it again when a call is missing. That object then
 * owns the handle and takes the status and count of its reads and writes through a DriverWord.
 */
#include "link/transport/ni488.h"

#include <dlfcn.h>

#include <initializer_list>

namespace {

using FindCall = int (*)(const char*);
using WriteCall = int (*)(int, const void*, long);
using ReadCall = int (*)(int, void*, long);
using WordCall = int (*)();

template <typename Call>
Call Resolve(void* library, const char* name) {
    // A name the library lacks gives a null pointer, which callers must test. The cast is
    // unchecked, so Call has to match the library's real signature.
    return reinterpret_cast<Call>(dlsym(library, name));
}

// A status or count word after a call. Threaded builds of the libraries keep one per thread
// behind a function; older ones export a plain variable.
class DriverWord {
  public:
    // The first name found wins, so the order of `calls` is the order of preference: ThreadIbsta
    // is taken before Ibsta. The variable is looked up in either case and serves when no function
    // was found.
    DriverWord(void* library, std::initializer_list<const char*> calls, const char* variable)
        : variable_(static_cast<int*>(dlsym(library, variable))) {
        for (const char* name : calls) {
            if (call_ == nullptr) {
                call_ = Resolve<WordCall>(library, name);
            }
        }
    }
    // The word, or `returned` (what the call itself answered) when the library offers neither.
    int Value(int returned) const {
        if (call_ != nullptr) {
            return call_();
        }
        return variable_ != nullptr ? *variable_ : returned;
    }

  private:
    WordCall call_ = nullptr;
    int* variable_;
};

class LoadedNi488 : public Ni488 {
  public:
    LoadedNi488(void* library, FindCall find, WriteCall write, ReadCall read)
        : library_(library),
          find_(find),
          write_(write),
          read_(read),
          status_(library, {"ThreadIbsta", "Ibsta"}, "ibsta"),
          count_(library, {"ThreadIbcnt", "Ibcnt"}, "ibcnt") {}
    // The call pointers and the words' addresses all point into the library, so it must stay
    // loaded as long as this object lives.
    ~LoadedNi488() override { dlclose(library_); }
    // A copy would close the same handle a second time.
    LoadedNi488(const LoadedNi488&) = delete;
    LoadedNi488& operator=(const LoadedNi488&) = delete;

    int Find(const std::string& name) override { return find_(name.c_str()); }

    int Write(int device, std::string_view bytes) override {
        return status_.Value(write_(device, bytes.data(), static_cast<long>(bytes.size())));
    }

    NiReadResult Read(int device, std::span<char> buffer) override {
        // The status and then the count are fetched right after the read, because another driver
        // call in between would replace both. A library that offers no count word gives a count of
        // 0, whatever was stored.
        const int status =
            status_.Value(read_(device, buffer.data(), static_cast<long>(buffer.size())));
        return {status, count_.Value(0)};
    }

  private:
    void* library_;
    FindCall find_;
    WriteCall write_;
    ReadCall read_;
    DriverWord status_;
    DriverWord count_;
};

std::unique_ptr<Ni488> TryLibrary(const char* name) {
    // RTLD_NOW makes a library with unresolved symbols fail here, where the next name can still be
    // tried, instead of at its first call.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto find = Resolve<FindCall>(library, "ibfind");
    auto write = Resolve<WriteCall>(library, "ibwrt");
    auto read = Resolve<ReadCall>(library, "ibrd");
    if (find == nullptr || write == nullptr || read == nullptr) {
        dlclose(library);
        return nullptr;
    }
    return std::make_unique<LoadedNi488>(library, find, write, read);
}

}  // namespace

OpenResult<Ni488> LoadNi488(std::span<const char* const> libraries) {
    std::string tried;
    for (const char* name : libraries) {
        if (std::unique_ptr<Ni488> driver = TryLibrary(name)) {
            return driver;
        }
        tried += (tried.empty() ? "" : ", ") + std::string(name);
    }
    return OpenFailure{
        OpenFailureKind::Unavailable,
        {"No GPIB library was found (tried " + tried + "); install the GPIB driver."}};
}
