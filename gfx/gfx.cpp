// Start and end of graphics, the display's pages, pen settings and saved states.

#include "gfx/gfx.h"

#include "gfx/gfx_internal.h"

using namespace gfx_internal;

namespace {

constexpr uint16_t kCapSecondPage = 1u << 3;
constexpr uint16_t kCapMonoPages = (1u << 9) | (1u << 7) | (1u << 6);

// Page argument -> index into Gfx::pages; -1 the text screen, -2 no such page.
int PageIndex(const Gfx& g, int16_t page) {
    if (page == kTextScreenPage) {
        return -1;
    }
    // Page 257 gives index 1 where the model has two pages, and -2 on the 640 x 480 display, which
    // has one.
    const int index = page - kGraphicsPage0;
    return index >= 0 && index < static_cast<int>(g.pages.size()) ? index : -2;
}

void ResetPages(Gfx& g) {
    // Replaces every surface, so a pointer from Shown() or a reference from Target() must not be
    // kept across this call.
    g.pages.assign(static_cast<size_t>(g.model.graphicsPages),
                   Surface(g.model.width, g.model.height));
    ++g.generation;
}

}  // namespace

DisplaySpec SpecOf(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::Colour640x480:
            return DisplaySpec{640, 480, 12, 15, 0, 1, 8};
        case DisplayKind::Mono720x348:
            return DisplaySpec{720, 348, 1, 1, kCapMonoPages, 2, 9};
        case DisplayKind::Colour720x348:
            break;
    }
    return DisplaySpec{720, 348, 8, 15, kCapSecondPage, 2, 9};
}

Gfx::Gfx(DisplayKind kind, Host& host)
    : kind(kind),
      model(SpecOf(kind)),
      host(host),
      palette(kind == DisplayKind::Mono720x348 ? MonochromePalette() : ClassicPalette()) {
    ResetPages(*this);
    state.clip = FullScreen(*this);
}

int16_t GfxDriverPresent(Gfx&) {
    return 0;
}

int16_t GfxDetectDisplay(Gfx& g) {
    return g.model.deviceCode;
}

void GfxInitGraphics(Gfx& g, int16_t) {
    ResetPages(g);
    g.drawPage = 0;
    // The text screen stays up until GfxSetDisplayPage picks a page, while drawing already goes to
    // page 0.
    g.displayPage = -1;
    g.graphicsStarted = true;
    g.layoutDefined = false;
    g.state = GfxState{};
    // Pen and clip must be set after the reset: the default pen of 15 exceeds the two-colour
    // display's maximum of 1, and the default clip does not depend on the screen size.
    g.state.penColor = g.model.maxColor;
    g.state.clip = FullScreen(g);
}

uint16_t GfxQueryCapabilities(Gfx& g) {
    return g.model.capabilities;
}

int16_t GfxMaxColor(Gfx& g) {
    return g.model.maxColor;
}

void GfxSetDisplayPage(Gfx& g, int16_t page) {
    const int index = PageIndex(g, page);
    // Only -2 is refused, since -1 is a valid choice that brings back the text screen.
    if (index == -2) {
        return;
    }
    g.displayPage = index;
    ++g.generation;
    g.host.NotePage(PageRole::Display, page);
}

void GfxSetDrawPage(Gfx& g, int16_t page) {
    const int index = PageIndex(g, page);
    // Unlike the display page, the draw page cannot be the text screen: Target() indexes the pages
    // with this value, so a negative one must not be stored.
    if (index < 0) {
        return;
    }
    g.drawPage = index;
    g.host.NotePage(PageRole::Draw, page);
}

void GfxEndGraphics(Gfx& g) {
    g.graphicsStarted = false;
    g.displayPage = -1;
    g.host.TextScreen();
}

// Once this is set, TakeLiveKeys stops asking the host for keys, while events already queued are
// still delivered.
void GfxStopEvents(Gfx& g) {
    g.eventsStopped = true;
}

void GfxSetPenColor(Gfx& g, int colour) {
    g.state.penColor = static_cast<int16_t>(colour);
}

void GfxSetBackColor(Gfx& g, int colour) {
    g.state.backColor = static_cast<int16_t>(colour);
}

void GfxSetPenMode(Gfx& g, int mode) {
    g.state.penMode = static_cast<int16_t>(mode);
}

void GfxSetTextMode(Gfx& g, int mode) {
    g.state.textMode = static_cast<int16_t>(mode);
}

void GfxSetTextAlign(Gfx& g, int horizontal, int vertical) {
    g.state.alignH = static_cast<int16_t>(horizontal);
    g.state.alignV = static_cast<int16_t>(vertical);
}

void GfxSetTextDirection(Gfx& g, int tenthsOfDegree) {
    g.state.direction = static_cast<int16_t>(tenthsOfDegree);
}

void GfxSaveState(Gfx& g, GfxStateBuffer& buffer) {
    buffer = g.state;
}

void GfxRestoreState(Gfx& g, const GfxStateBuffer& buffer) {
    g.state = buffer;
    // The layout rectangle is not part of the saved state. GfxInitGraphics may have dropped it
    // since the save, and mapping must not be switched on without one.
    g.state.layoutActive = buffer.layoutActive && g.layoutDefined;
}
