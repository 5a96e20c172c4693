#include "remote/commands/remote_control.h"

#include <algorithm>
#include <chrono>

#include "base/quoted_text.h"
#include "remote/commands/remote_commands.h"
#include "remote/commands/setting_commands.h"
#include "remote/commands/stream_lines.h"
#include "remote/scpi_header.h"
#include "remote/scpi_status.h"

namespace {

// What the keyboard has open, for the refusal of a change.
std::string OpenDialog(const Program& p) {
    if (p.frame.summaryShown) {
        return "the settings summary";
    }
    if (p.frame.openCommand != nullptr) {
        return p.frame.openCommand;
    }
    return "a message box";
}

// The command as the event log shows it: header and parameters, texts in quotes.
std::string CommandLine(const CommandText& command) {
    std::string line = command.header;
    for (size_t i = 0; i < command.parameters.size(); ++i) {
        const Parameter& parameter = command.parameters[i];
        line += i == 0 ? " " : ",";
        line +=
            parameter.kind == Parameter::Kind::Text ? QuotedString(parameter.text) : parameter.text;
    }
    return line;
}

}  // namespace

RemoteControl::RemoteControl(Program& p, std::unique_ptr<RemoteServer> server, std::string link,
                             RemoteAccess access)
    : p_(p), server_(std::move(server)), link_(std::move(link)), access_(access) {}

void RemoteControl::Connect() {
    p_.host.WakeOnReadable(server_->WakeDescriptor());
    p_.host.SetErrand([this] {
        if (p_.frame.errandAtMainLoop) {
            Serve(Place::MainLoop);
        } else if (!started_ ||
                   (duringExchange_ && p_.frame.openCommand == nullptr && !p_.frame.summaryShown)) {
            Serve(Place::DuringExchange);
        } else {
            Serve(Place::InsideDialog);
        }
    });
    ConnectLink();
    auto earlier = p_.calls.acquisitionStep;
    p_.calls.acquisitionStep = [this, earlier](AcquisitionStep step) {
        if (earlier) {
            earlier(step);
        }
        Step(step);
    };
}

void RemoteControl::ConnectLink() {
    if (!p_.transport) {
        return;
    }
    p_.transport->WorkWhileWaiting({server_->WakeDescriptor(), [this] {
                                        duringExchange_ = true;
                                        struct Back {
                                            bool& flag;
                                            ~Back() { flag = false; }
                                        } back{duringExchange_};
                                        p_.host.RunErrand();
                                    }});
}

namespace {

// What the next command of a connection did.
enum class Step { Ran, Waits, Nothing };

// The path a command leaves for the next of its line: its nodes but the last ("SCAN:" after
// SCAN:COUN 3).
std::string PathAfter(std::string_view header) {
    if (header.starts_with(':')) {
        header.remove_prefix(1);
    }
    const size_t colon = header.rfind(':');
    return colon == std::string_view::npos ? "" : std::string(header.substr(0, colon + 1));
}

std::string Joined(std::vector<std::string>& answers) {
    if (answers.size() == 1) {
        return std::move(answers.front());  // a trace of 2000 points is not copied again
    }
    std::string line;
    for (const std::string& answer : answers) {
        line += (line.empty() ? "" : ";") + answer;
    }
    return line;
}

struct Dispatch {
    RemoteControl& control;
    RemoteControl::Place place;

    // Why a change cannot run for `c` now, or nothing; `hold` set when it waits for the main
    // loop instead.
    std::optional<ScpiError> ChangeRefused(const RemoteConnection& c, bool& hold) {
        if (control.access() == RemoteAccess::QueriesOnly) {
            return ScpiError{ScpiCode::SettingsConflict,
                             "this server answers queries only (--read-only)"};
        }
        if (const auto holder = control.LockedAgainst(c)) {
            return ScpiError{ScpiCode::SettingsConflict, "the lock is held by " + *holder};
        }
        if (place == RemoteControl::Place::DuringExchange) {
            hold = true;  // runs on the main loop's next pass
            return std::nullopt;
        }
        if (place == RemoteControl::Place::InsideDialog) {
            return ScpiError{ScpiCode::SettingsConflict,
                             "the keyboard has " + OpenDialog(control.program()) + " open"};
        }
        return std::nullopt;
    }

    // The entry a header names: from the root, or else beneath the path the line's earlier
    // command left (a header without a leading ':' or '*').
    const RemoteCommand* Find(const Message& m, const std::string& header, std::string& full,
                              std::string& node) {
        std::vector<std::string> candidates{header};
        if (!m.path.empty() && !header.starts_with(':') && !header.starts_with('*')) {
            candidates.push_back(m.path + header);
        }
        for (const std::string& candidate : candidates) {
            for (const RemoteCommand& entry : RemoteCommands()) {
                if (auto matched = MatchHeader(entry.header, candidate)) {
                    full = candidate;
                    node = std::move(*matched);
                    return &entry;
                }
            }
        }
        return nullptr;
    }

    // Runs one command of `m`; the code it failed with in `failure`.
    Handled Run(RemoteConnection& c, Message& m, const CommandText& command, ScpiCode& failure) {
        std::string full;
        std::string node;
        const RemoteCommand* entry = Find(m, command.header, full, node);
        if (entry == nullptr) {
            c.errors.Push({ScpiCode::UndefinedHeader, command.header});
            failure = ScpiCode::UndefinedHeader;
            return Handled::Done;
        }
        Program& p = control.program();
        if (entry->access == Access::BetweenKeys) {
            bool hold = false;
            if (auto refused = ChangeRefused(c, hold)) {
                failure = refused->code;
                c.errors.Push(std::move(*refused));
                return Handled::Done;
            }
            if (hold) {
                return Handled::Hold;
            }
            p.host.NoteEvent("remote " + QuotedText(CommandLine(command)));
        }
        Request request{control, p, c, m, command, std::move(node)};
        const Handled handled = entry->run(request);
        failure = request.failure;
        if (entry->access == Access::BetweenKeys) {
            control.TellSettingChanges();  // in their order among the acquisition's events
        }
        if (handled == Handled::Done && !full.starts_with('*')) {
            m.path = PathAfter(full);
        }
        return handled;
    }

    // The answers of the finished messages at the front, a line for each that has any.
    void Release(RemoteConnection& c) {
        auto& messages = c.session.messages;
        while (!messages.empty() && messages.front().Finished()) {
            if (!messages.front().answers.empty()) {
                c.Answer(Joined(messages.front().answers));
            }
            messages.pop_front();
        }
    }

    // Runs the connection's next command: the next of its first message that does not await
    // the acquisition's end, or else the first of its next line. After a command error the
    // rest of the line is skipped; after any other it runs.
    Step Next(RemoteConnection& c) {
        if (c.Dropped() || c.Closing()) {
            return Step::Nothing;
        }
        if (c.streaming) {
            while (c.input.Take()) {
            }  // a stream only sends
            return Step::Nothing;
        }
        auto& messages = c.session.messages;
        for (Message& m : messages) {
            if (m.Finished()) {
                continue;
            }
            ScpiCode failure = ScpiCode::NoError;
            const Handled handled = Run(c, m, m.commands[m.next], failure);
            if (handled == Handled::Hold) {
                return Step::Waits;
            }
            if (handled == Handled::Await) {
                continue;
            }
            ++m.next;
            if (IsCommandError(failure) || c.streaming) {
                m.next = m.commands.size();
            }
            Release(c);
            return Step::Ran;
        }
        if (messages.size() >= kMostWaitingMessages) {
            return Step::Nothing;
        }
        std::optional<std::string> line = c.input.Take();
        if (!line) {
            return Step::Nothing;
        }
        auto split = SplitLine(*line);
        if (auto* error = std::get_if<ScpiError>(&split)) {
            c.errors.Push(std::move(*error));
            return Step::Ran;
        }
        messages.emplace_back();
        messages.back().commands = std::get<std::vector<CommandText>>(std::move(split));
        Release(c);
        return Step::Ran;
    }

    void RefuseOverrun(RemoteConnection& c) {
        if (!c.input.Overrun() || c.Closing()) {
            return;
        }
        const std::string why =
            c.input.OverrunKind() == InputOverrun::LongLine
                ? "a line longer than " + std::to_string(kLongestLine) + " bytes"
                : "more than " + std::to_string(kMostWaitingInput) +
                      " bytes sent while its commands wait";
        c.session.messages.clear();
        c.Answer(ErrorAnswer({ScpiCode::InputBufferOverrun, why + "; the connection is closed"}));
        c.CloseAfterOutput();
    }
};

}  // namespace

void RemoteControl::Serve(Place place) {
    server_->Pump(p_.host.Ticks());
    TellSettingChanges();  // made by the keyboard since the last pass
    Dispatch dispatch{*this, place};
    // A command may end the program (SYST:EXIT): connections are served by index, and none is
    // added or removed until Settle. The clients are taken in turn, a line of each (a slice of a
    // long one), in the order they connected.
    auto& connections = server_->Connections();
    const size_t count = connections.size();
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kPassMicroseconds);
    for (auto& c : connections) {
        NoteOperationComplete(p_, *c);
        if (c->streaming) {
            TellMissed(*c);
        }
    }
    int budget = kCommandsPerPass;
    for (bool ran = true; ran && budget > 0;) {
        ran = false;
        for (size_t i = 0; i < count && budget > 0; ++i) {
            RemoteConnection& c = *connections[i];
            // A turn ends with a line (or after kCommandsPerTurn commands of a long one).
            for (int turn = 0; turn < kCommandsPerTurn && budget > 0; ++turn) {
                if (dispatch.Next(c) != Step::Ran) {
                    break;
                }
                ran = true;
                --budget;
                if (std::chrono::steady_clock::now() > end) {
                    budget = 0;
                }
                const auto& messages = c.session.messages;
                if (messages.empty() || messages.back().Finished()) {
                    break;
                }
            }
        }
    }
    for (auto& c : connections) {
        dispatch.RefuseOverrun(*c);
    }
    server_->Settle(p_.host.Ticks());
    ReleaseLockOfGone();
    // A pass that used its whole slice may have left commands: the next one comes at once.
    server_->WorkLeft(budget == 0);
}

void RemoteControl::TellStreams(const StreamLine& line) {
    for (auto& c : server_->Connections()) {
        if (c->streaming) {
            SendToStream(*c, line);
        }
    }
}

void RemoteControl::Broadcast(const std::string& line) {
    TellStreams({line, StreamLineKind::Event});
}

void RemoteControl::Step(AcquisitionStep step) {
    for (const StreamLine& line : StreamLines(p_, step)) {
        TellStreams(line);
    }
}

void RemoteControl::TellSettingChanges() {
    const auto& connections = server_->Connections();
    if (std::none_of(connections.begin(), connections.end(),
                     [](const auto& c) { return c->streaming; })) {
        settings_.Forget();
        return;
    }
    for (const StreamLine& line : settings_.Changes(SettingValues(p_))) {
        TellStreams(line);
    }
}

void RemoteControl::AnnounceEnd(bool linkLost, RecoveryAtEnd recovery) {
    if (linkLost) {
        Broadcast(EventLine("link_lost"));
    }
    Broadcast(recovery == RecoveryAtEnd::Kept ? "{\"event\":\"exit\",\"recovery_copy\":true}"
                                              : EventLine("exit"));
    server_->Settle(p_.host.Ticks());
}

std::optional<std::string> RemoteControl::SetLock(const RemoteConnection& c, bool on) {
    if (const auto holder = LockedAgainst(c)) {
        return holder;
    }
    lockHolder_ = on ? c.Serial() : 0;
    lockHolderPeer_ = on ? c.Peer() : "";
    return std::nullopt;
}

std::optional<std::string> RemoteControl::LockedAgainst(const RemoteConnection& c) const {
    if (lockHolder_ == 0 || lockHolder_ == c.Serial()) {
        return std::nullopt;
    }
    return lockHolderPeer_;
}

void RemoteControl::ReleaseLockOfGone() {
    for (const auto& c : server_->Connections()) {
        if (c->Serial() == lockHolder_) {
            return;
        }
    }
    lockHolder_ = 0;
    lockHolderPeer_.clear();
}
