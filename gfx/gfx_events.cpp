// The keyboard event queue, live keys from the host, and letting the host show the picture.

#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

using namespace gfx_internal;

namespace {

constexpr int kIdleMilliseconds = 5;

void Enqueue(Gfx& g, const GfxEvent& event, EventSource source) {
    if (g.queue.size() < kEventQueueCapacity) {
        g.queue.push_back(QueuedEvent{event, source});
    }
}

// Live keys join the queue while capture is on and wait aside while it is off. The host is
// asked only once the queue is empty: keys already queued (a replayed macro) come first, and a
// host whose keys run out (the end of a key script) does not end the run before they are read.
void TakeLiveKeys(Gfx& g) {
    if (!g.queue.empty()) {
        return;
    }
    GfxEvent event;
    while (!g.eventsStopped && g.host.TakeKey(event)) {
        if (g.capture) {
            Enqueue(g, event, EventSource::Live);
        } else if (g.heldBack.size() < kEventQueueCapacity) {
            g.heldBack.push_back(event);
        }
    }
}

}  // namespace

namespace gfx_internal {

void RefreshShown(Gfx& g) {
    if (const Surface* shown = g.Shown()) {
        g.host.Refresh(*shown, g.palette, g.generation);
    }
}

}  // namespace gfx_internal

int16_t GfxReadEvent(Gfx& g, int wait, GfxEvent& event) {
    for (;;) {
        TakeLiveKeys(g);
        RefreshShown(g);
        if (!g.queue.empty()) {
            const QueuedEvent next = g.queue.front();
            g.queue.pop_front();
            event = next.event;
            g.lastSource = next.source;
            if (next.source == EventSource::Posted) {
                g.host.NotePostedKey(event);
            }
            return 1;
        }
        if (wait == 0) {
            event = GfxEvent{0, 0, static_cast<uint16_t>(g.host.Ticks() & 0xFFFF)};
            return 0;
        }
        g.host.RunErrand();
        g.host.Idle(kIdleMilliseconds);
    }
}

void GfxPostEvent(Gfx& g, const GfxEvent& event) {
    Enqueue(g, event, EventSource::Posted);
}

void GfxSetEventCapture(Gfx& g, int on) {
    g.capture = on != 0;
    if (g.capture) {
        for (const GfxEvent& event : g.heldBack) {
            Enqueue(g, event, EventSource::Live);
        }
        g.heldBack.clear();
    }
}

void GfxWaitForTick(Gfx& g) {
    RefreshShown(g);
    g.host.WaitForNextTick();
}
