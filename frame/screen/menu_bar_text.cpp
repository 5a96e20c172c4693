/*
 * Supplies the menu bar's text, with the F1 label of page 1 following the scan state. The caller
 * keeps the page 1 buffer, which must come from InitialPage1Text before MenuBarText patches it.
 */
#include "frame/screen/menu_bar_text.h"

#include <cstring>

namespace {

constexpr char kPage1[] =
    "F1:Scan   F2:Setup  F3:Scale  F4:Disk   F5:Cursr  F6:Reset  F7:Quit   F8:More ";
constexpr char kPage2[] =
    "F1:Smooth F2:Stats  F3:Fit    F4:Calc   F5:Cursr  F6:Label  F7:Quit   F8:More ";
static_assert(sizeof(kPage1) - 1 == 78 && sizeof(kPage2) - 1 == 78);

// The label fills indexes 3 to 8, short of "F2:" at 10.
constexpr int kLabelStart = 3;
constexpr int kLabelLength = 6;

}  // namespace

MenuText InitialPage1Text() {
    MenuText text{};
    // Copies 79 bytes, the closing NUL included.
    std::memcpy(text.data(), kPage1, sizeof(kPage1));
    return text;
}

const char* ScanLabel(const ScanState& scan) {
    // Paused wins when both flags are set.
    if (scan.scanPaused) {
        return "Resume";
    }
    if (scan.scanRunning) {
        return " Pause";
    }
    return " Scan ";
}

const char* MenuBarText(int page, const ScanState& scan, MenuText& page1Text) {
    if (page != 1) {
        return kPage2;
    }
    std::memcpy(page1Text.data() + kLabelStart, ScanLabel(scan), kLabelLength);
    return page1Text.data();
}
