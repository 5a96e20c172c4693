#pragma once
// What a streaming client receives: one JSON object a line for every completed point, for every
// event of the acquisition and for every setting changed (by any client or the keyboard); and
// how a stream that falls behind loses points rather than its connection.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/state/program.h"
#include "remote/remote_connection.h"

// A point line may be left out for a stream that is behind; an event line never is.
enum class StreamLineKind { Point, Event };

struct StreamLine {
    std::string text;
    StreamLineKind kind;
};

// The lines for an acquisition step: a point line for each point completed
// ({"scan":2,"point":17,"a":..,"b":..,"x":..,"left":..,"right":..}), and the event lines
// ({"event":"start","scans":5,"points":100}, {"event":"scan_end","scan":1,"last":false},
// {"event":"pause"}, {"event":"resume"}, {"event":"reset"}).
std::vector<StreamLine> StreamLines(const Program& p, AcquisitionStep step);

// {"event":"NAME"}
std::string EventLine(const std::string& name);

// A stream falls behind once this much waits for it (over a pass and a half of 2000 points):
// its point lines are then left out, and counted, until it has caught up, when less than half of
// it waits. The system's own buffer for a stream's socket is bounded too (kStreamSocketBuffer),
// so that a reader that is behind is found so in time.
constexpr size_t kStreamBehind = 256 * 1024;
constexpr int kStreamSocketBuffer = 64 * 1024;

// Queues the line for stream `c`, or counts a point it is too far behind for; a stream that has
// caught up is first told how many it missed ({"event":"missed","points":N}).
void SendToStream(RemoteConnection& c, const StreamLine& line);
// Tells a stream that has caught up since its last line how many points it missed.
void TellMissed(RemoteConnection& c);

// The settings as the streams were last told them: the event lines for those that changed
// since ({"event":"setting","name":"NP","value":2000}). The first call only takes them in.
class SettingsWatch {
  public:
    std::vector<StreamLine> Changes(const std::vector<std::pair<std::string, std::string>>& now);
    // Forgets them: a stream joining later is told changes from its own start.
    void Forget() { known_.clear(); }

  private:
    std::vector<std::pair<std::string, std::string>> known_;
};
