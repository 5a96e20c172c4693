// The remote command table answers to the names clients are written against, in the short
// forms they use, each bound to the entry meant for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/commands/remote_commands.h"
#include "remote/scpi_header.h"

namespace {

// The entry whose header the command's header matches first, as the server looks them up.
std::string EntryFor(const std::string& header) {
    // The table is walked in its own order and the first match wins, so where two patterns can
    // match one header, the entry placed earlier is the one reported. Moving entries can therefore
    // change these results even if no pattern is edited.
    for (const RemoteCommand& entry : RemoteCommands()) {
        if (MatchHeader(entry.header, header)) {
            // The answer is the entry's own pattern, not the header asked for, so a caller sees
            // which entry was reached: "SCAN:RES" gives "SCAN:RESume", while "SCAN:RESET" gives
            // "SCAN:RESET".
            return std::string(entry.header.Text());
        }
    }
    // An unmatched header yields a plain string, so it shows up as an ordinary mismatch and can
    // also be the expected result of a case.
    return "(none)";
}

TEST(RemoteCommands, TheShortFormsClientsUseReachTheirEntries) {
    struct Case {
        const char* header;
        const char* entry;
        // In the rows below, each header ending in a question mark is Anytime. Commands without
        // one are mostly BetweenKeys; *CLS, *WAI, SYST:STRE and FORM are the exceptions.
        Access access;
    };
    using enum Access;
    // The second column must repeat the table's pattern character for character. Capitals give the
    // short form, a bracketed part may be left out ("INIT" reaches "INITiate[:IMMediate]"), and #
    // stands for a number that may be missing ("DISP:AXIS:CHAN?" and "DISP:AXIS3:CHAN"). The
    // question mark counts: "SCAN:COUN" and "SCAN:COUN?" are separate entries.
    const std::vector<Case> cases{
        {"*IDN?", "*IDN?", Anytime},
        {"*CLS", "*CLS", Anytime},
        {"*OPC?", "*OPC?", Anytime},
        {"*WAI", "*WAI", Anytime},
        {"SYST:ERR?", "SYSTem:ERRor[:NEXT]?", Anytime},
        {"SYST:VERS?", "SYSTem:VERSion?", Anytime},
        {"SYST:EXIT", "SYSTem:EXIT", BetweenKeys},
        {"SYST:STRE", "SYSTem:STREam", Anytime},
        {"SETT:ALL?", "SETTings:ALL?", Anytime},
        {"SETT:NP", "SETTings:<>", BetweenKeys},
        {"SETT:DL0?", "SETTings:<>?", Anytime},
        {"SCAN:COUN", "SCAN:COUNt", BetweenKeys},
        {"SCAN:COUN?", "SCAN:COUNt?", Anytime},
        {"INIT", "INITiate[:IMMediate]", BetweenKeys},
        {"SCAN:PAUS", "SCAN:PAUSe", BetweenKeys},
        {"SCAN:RES", "SCAN:RESume", BetweenKeys},
        {"SCAN:RESET", "SCAN:RESET", BetweenKeys},
        {"SCAN:STAT?", "SCAN:STATe?", Anytime},
        {"TRAC:POIN?", "TRACe:POINts?", Anytime},
        {"TRAC:DATA?", "TRACe:DATA?", Anytime},
        {"TRAC:ERR?", "TRACe:ERRors?", Anytime},
        {"FORM", "FORMat[:DATA]", Anytime},
        {"MMEM:STOR:DATA", "MMEMory:STORe:DATA", BetweenKeys},
        {"MMEM:LOAD:DATA", "MMEMory:LOAD:DATA", BetweenKeys},
        {"MMEM:STOR:SETT", "MMEMory:STORe:SETTings", BetweenKeys},
        {"MMEM:LOAD:SETT", "MMEMory:LOAD:SETTings", BetweenKeys},
        {"MMEM:CAT?", "MMEMory:CATalog?", Anytime},
        {"CALC:SMO", "CALCulate:SMOothing", BetweenKeys},
        {"CALC:STAT?", "CALCulate:STATistics?", Anytime},
        {"CALC:FIT", "CALCulate:FIT", BetweenKeys},
        {"CALC:FIT:MOD?", "CALCulate:FIT:MODels?", Anytime},
        {"CALC:FIT:PAR?", "CALCulate:FIT:PARameters?", Anytime},
        {"CALC:FIT:ERR?", "CALCulate:FIT:ERRors?", Anytime},
        {"CALC:FIT:CHI?", "CALCulate:FIT:CHIsquare?", Anytime},
        {"CALC:FIT:STAT?", "CALCulate:FIT:STATistics?", Anytime},
        {"CALC:FIT:RCHI?", "CALCulate:FIT:RCHIsquare?", Anytime},
        {"CALC:FIT:WEIG", "CALCulate:FIT:WEIGhting", BetweenKeys},
        {"CALC:FIT:WEIG?", "CALCulate:FIT:WEIGhting?", Anytime},
        {"CALC:FIT:WEIG:DESC?", "CALCulate:FIT:WEIGhting:DESCription?", Anytime},
        {"CALC:FIT:NOTE?", "CALCulate:FIT:NOTE?", Anytime},
        {"HCOP:DATA?", "HCOPy:DATA?", Anytime},
        {"DISP:AXIS3:CHAN", "DISPlay:AXIS#:CHANnel", BetweenKeys},
        {"DISP:AXIS:CHAN?", "DISPlay:AXIS#:CHANnel?", Anytime},
        {"DISP:AXIS1:RANG", "DISPlay:AXIS#:RANGe", BetweenKeys},
        {"DISP:AXIS2:RANG?", "DISPlay:AXIS#:RANGe?", Anytime},
        {"DISP:AXIS2:ZOOM", "DISPlay:AXIS#:ZOOM", BetweenKeys},
        {"DISP:AXIS3:AUTO", "DISPlay:AXIS#:AUTO", BetweenKeys},
        {"LAB:TEXT", "LABel:TEXT", BetweenKeys},
        {"TRAC:POIN:VAL", "TRACe:POINt:VALue", BetweenKeys},
        {"CALC:XCAL", "CALCulate:XCALibration", BetweenKeys},
        {"CALC:XCAL?", "CALCulate:XCALibration?", Anytime},
        {"CALC:ARIT", "CALCulate:ARIThmetic", BetweenKeys},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryFor(c.header), c.entry) << c.header;
        // EntryFor returns only text, so the entry is found again by its pattern to read its
        // access. If no entry has that pattern, nothing is compared here, but the check above has
        // already failed.
        for (const RemoteCommand& entry : RemoteCommands()) {
            if (entry.header.Text() == c.entry) {
                EXPECT_EQ(entry.access, c.access) << c.header;
            }
        }
    }
}

TEST(RemoteCommands, LongFormsReachTheSameEntriesAndHalfFormsNone) {
    struct Case {
        const char* header;
        const char* entry;
    };
    // The first two rows differ only in letter case. The last three show that a word must be
    // wholly short or wholly long: for CHIsquare, CHI passes, while CH is too short and CHIS falls
    // between.
    const std::vector<Case> cases{
        {"CALCULATE:FIT:CHISQUARE?", "CALCulate:FIT:CHIsquare?"},
        {"calculate:fit:chisquare?", "CALCulate:FIT:CHIsquare?"},
        {"CALCULATE:FIT:RCHISQUARE?", "CALCulate:FIT:RCHIsquare?"},
        {"CALCULATE:FIT:ERRORS?", "CALCulate:FIT:ERRors?"},
        {"CALCULATE:FIT:WEIGHTING", "CALCulate:FIT:WEIGhting"},
        {"CALCULATE:FIT:PARAMETERS?", "CALCulate:FIT:PARameters?"},
        {"CALC:FIT:CHIS?", "(none)"},  // neither the short form nor the long one
        {"CALC:FIT:CH?", "(none)"},
        {"CALC:FIT:RCH?", "(none)"},
    };
    // Access is not compared here, as each entry named in these rows has its access checked in the
    // test above.
    for (const Case& c : cases) {
        EXPECT_EQ(EntryFor(c.header), c.entry) << c.header;
    }
}

}  // namespace
