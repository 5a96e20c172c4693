// A settings file as the Setup menu loads it (F5): read from the disk and checked, then taken as
// the counter's set-up and the macros, every setting sent to the counter and read back, and the
// comment shown. Then each macro is replayed and its keys read, as Shift+F1 to Shift+F5 would,
// so that stored lengths and keys of any value are used. Each input starts from a fresh start's
// scan state, macros and recorder; the file lies in a directory of its own, removed with it at
// the end of the run.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/keys.h"
#include "frame/keyboard/read_key.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_program.h"
#include "settings/settings_files.h"

namespace {

class SettingsFileProgram : public FuzzProgram {
  public:
    SettingsFileProgram() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ql785-fuzz-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        directory_ = pattern;
        p.frame.drives.Map('C', directory_.string());
    }
    ~SettingsFileProgram() {
        std::error_code ignored;
        std::filesystem::remove(directory_ / kFileName, ignored);
        std::filesystem::remove(directory_, ignored);
    }

    void Load(std::string_view bytes) {
        std::ofstream file(directory_ / kFileName, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::abort();
        }
        p.scan = ScanState{};
        p.macros = MacroStore{};
        p.recorder = MacroRecorder{};
        LoadSettingsFile(p, std::string("c:") + kFileName);
    }

    // Replays every slot as its key typed on the keyboard would, and reads what it queued, up to
    // the Enter the host gives once it is done.
    void ReplayMacros() {
        for (int slot = 1; slot <= kMacroSlots; ++slot) {
            host.Type(kCharExtended, static_cast<uint8_t>(kScanShiftF1 + slot - 1));
            GfxEvent key;
            do {
                ReadKey(p, kWait, key);
            } while (key.scanCode != kScanEnter || key.charCode != kCharEnter);
        }
        // Whatever a macro left in the queue is read too, so the next input starts from none.
        while (!gfx.queue.empty()) {
            GfxEvent key;
            ReadKey(p, kWait, key);
        }
    }

  private:
    static constexpr char kFileName[] = "fuzz.785";
    std::filesystem::path directory_;
};

}  // namespace

void FuzzSettingsFile(FuzzInput input) {
    static SettingsFileProgram program;
    program.Load(FuzzText(input));
    program.ReplayMacros();
}
