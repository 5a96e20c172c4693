#pragma once
// The three routines of the Capital Equipment GPIB card: initialise the card, execute a bus
// command text, receive the addressed talker's message. Every routine but initialise answers a
// status word, 0 on success.

#include <cstdint>
#include <string>
#include <string_view>

struct CardReceived {
    std::string text;  // at most the length asked for
    int count = 0;     // characters received
    int status = 0;
};

class CardRoutines {
  public:
    virtual ~CardRoutines() = default;
    // Makes the card the bus controller at the computer's own bus address.
    virtual void Initialise(int computerAddress, int level) = 0;
    // Executes a bus command text such as "UNL UNT MTA LISTEN 08 DATA 'CM\r'".
    virtual int Transmit(std::string_view text) = 0;
    // The message of the talker that the last transmit addressed, up to `maxLength` characters.
    virtual CardReceived Receive(int maxLength) = 0;
};
