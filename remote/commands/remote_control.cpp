#include "remote/commands/remote_control.h"

#include "base/quoted_text.h"
#include "remote/commands/remote_commands.h"
#include "remote/commands/stream_lines.h"
#include "remote/scpi_header.h"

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

struct Dispatch {
    RemoteControl& control;
    RemoteControl::Place place;

    // Runs one command; Hold when it waits for the acquisition's end.
    Handled Run(RemoteConnection& c, const CommandText& command, bool& failed) {
        for (const RemoteCommand& entry : RemoteCommands()) {
            auto node = MatchHeader(entry.header, command.header);
            if (!node) {
                continue;
            }
            Program& p = control.program();
            if (entry.access == Access::BetweenKeys) {
                if (place == RemoteControl::Place::DuringExchange) {
                    return Handled::Hold;  // runs on the main loop's next pass
                }
                if (place == RemoteControl::Place::InsideDialog) {
                    c.errors.Push({ScpiCode::SettingsConflict,
                                   "the keyboard has " + OpenDialog(p) + " open"});
                    failed = true;
                    return Handled::Done;
                }
                p.host.NoteEvent("remote " + QuotedText(CommandLine(command)));
            }
            Request request{control, p, c, command, std::move(*node)};
            const Handled handled = entry.run(request);
            failed = request.failed;
            return handled;
        }
        c.errors.Push({ScpiCode::UndefinedHeader, command.header});
        failed = true;
        return Handled::Done;
    }

    // Runs the commands of a line in their order; the rest of the line after a failed one is
    // skipped, and the rest from a held one kept for later.
    void RunLine(RemoteConnection& c, std::vector<CommandText> commands) {
        for (size_t i = 0; i < commands.size(); ++i) {
            bool failed = false;
            if (Run(c, commands[i], failed) == Handled::Hold) {
                c.held.assign(commands.begin() + static_cast<std::ptrdiff_t>(i), commands.end());
                return;
            }
            if (failed || c.streaming || c.Gone()) {
                return;
            }
        }
    }

    void Serve(RemoteConnection& c) {
        if (!c.held.empty()) {
            std::vector<CommandText> held;
            held.swap(c.held);
            RunLine(c, std::move(held));
        }
        while (c.held.empty() && !c.Gone()) {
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
            RunLine(c, std::get<std::vector<CommandText>>(std::move(split)));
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
    Dispatch dispatch{*this, place};
    // A command may end the program (SYST:EXIT): connections are served by index, and none is
    // added or removed until Settle.
    auto& connections = server_->Connections();
    for (size_t i = 0; i < connections.size(); ++i) {
        dispatch.Serve(*connections[i]);
    }
    server_->Settle();
}

void RemoteControl::Broadcast(const std::string& line) {
    for (auto& c : server_->Connections()) {
        if (c->streaming) {
            c->Answer(line);
        }
    }
}

void RemoteControl::Step(AcquisitionStep step) {
    for (const std::string& line : StreamLines(p_, step)) {
        Broadcast(line);
    }
}

void RemoteControl::AnnounceEnd(bool linkLost) {
    if (linkLost) {
        Broadcast(EventLine("link_lost"));
    }
    Broadcast(EventLine("exit"));
    server_->Settle();
}
