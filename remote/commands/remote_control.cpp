#include "remote/commands/remote_control.h"

#include <algorithm>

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

RemoteControl::RemoteControl(Program& p, std::unique_ptr<RemoteServer> server, std::string link)
    : p_(p), server_(std::move(server)), link_(std::move(link)) {}

void RemoteControl::Connect() {
    p_.host.WakeOnReadable(server_->WakeDescriptor());
    p_.host.SetErrand([this] {
        if (p_.frame.errandAtMainLoop) {
            Serve(Place::MainLoop);
        } else if (duringExchange_ && p_.frame.openCommand == nullptr && !p_.frame.summaryShown) {
            Serve(Place::DuringExchange);
        } else {
            Serve(Place::InsideDialog);
        }
    });
    p_.transport->WorkWhileWaiting({server_->WakeDescriptor(), [this] {
                                        duringExchange_ = true;
                                        struct Back {
                                            bool& flag;
                                            ~Back() { flag = false; }
                                        } back{duringExchange_};
                                        p_.host.RunErrand();
                                    }});
    auto earlier = p_.calls.acquisitionStep;
    p_.calls.acquisitionStep = [this, earlier](AcquisitionStep step) {
        if (earlier) {
            earlier(step);
        }
        Step(step);
    };
}

namespace {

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
            if (place == RemoteControl::Place::DuringExchange) {
                return Handled::Hold;  // runs on the main loop's next pass
            }
            if (place == RemoteControl::Place::InsideDialog) {
                c.errors.Push(
                    {ScpiCode::SettingsConflict, "the keyboard has " + OpenDialog(p) + " open"});
                failure = ScpiCode::SettingsConflict;
                return Handled::Done;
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

    // Runs the message's commands from where it stands, until one waits. After a command error
    // the rest of the line is skipped; after any other it runs.
    Handled RunMessage(RemoteConnection& c, Message& m) {
        while (!m.Finished()) {
            ScpiCode failure = ScpiCode::NoError;
            const Handled handled = Run(c, m, m.commands[m.next], failure);
            if (handled != Handled::Done) {
                return handled;
            }
            ++m.next;
            if (IsCommandError(failure) || c.streaming || c.Gone()) {
                m.next = m.commands.size();
            }
        }
        return Handled::Done;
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

    void Serve(RemoteConnection& c) {
        NoteOperationComplete(control.program(), c);
        if (c.streaming) {
            TellMissed(c);
        }
        auto& messages = c.session.messages;
        bool held = false;
        for (Message& m : messages) {
            if (!m.Finished() && RunMessage(c, m) == Handled::Hold) {
                held = true;
                break;
            }
        }
        Release(c);
        while (!held && !c.Gone() && messages.size() < kMostWaitingMessages) {
            std::optional<std::string> line = c.input.Take();
            if (!line) {
                break;
            }
            if (c.streaming) {
                continue;  // a stream only sends
            }
            auto split = SplitLine(*line);
            if (auto* error = std::get_if<ScpiError>(&split)) {
                c.errors.Push(std::move(*error));
                continue;
            }
            messages.emplace_back();
            messages.back().commands = std::get<std::vector<CommandText>>(std::move(split));
            held = RunMessage(c, messages.back()) == Handled::Hold;
            Release(c);
        }
        if (c.input.Overrun() && !c.Closing()) {
            const ScpiError overrun{ScpiCode::InputBufferOverrun,
                                    "a line longer than " + std::to_string(kLongestLine) +
                                        " bytes; the connection is closed"};
            c.Answer(ErrorAnswer(overrun));
            c.CloseAfterOutput();
        }
    }
};

}  // namespace

void RemoteControl::Serve(Place place) {
    server_->Pump();
    TellSettingChanges();  // made by the keyboard since the last pass
    Dispatch dispatch{*this, place};
    // A command may end the program (SYST:EXIT): connections are served by index, and none is
    // added or removed until Settle.
    auto& connections = server_->Connections();
    for (size_t i = 0; i < connections.size(); ++i) {
        dispatch.Serve(*connections[i]);
    }
    server_->Settle();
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
    server_->Settle();
}
