#pragma once
// The acquisition's points and their analysis: TRAC:POIN?, TRAC:DATA?, TRAC:ERR?, FORM,
// FORM:BORD, CALC:SMO, CALC:STAT? and HCOP:DATA? (the fits are in fit_commands.h).

#include "remote/commands/request.h"

Handled TracePoints(Request& r);
Handled TraceData(Request& r);
Handled TraceDeviations(Request& r);
Handled SetDataForm(Request& r);
Handled DataFormOf(Request& r);
Handled SetByteOrder(Request& r);
Handled ByteOrderOf(Request& r);
Handled Smooth(Request& r);
Handled Statistics(Request& r);
Handled Picture(Request& r);
