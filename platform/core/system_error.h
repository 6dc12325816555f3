// Why a file or a database could not be read or written, in the program's own words: the
// Serbian text (CP1250) of a system error number (errno), for the messages the user reads.
// Used wherever a write can fail on the disk: the embedded store, the firms list, the
// settings files, the PDF output.
#pragma once

#include <string>

namespace rt {

// "disk je pun (nema slobodnog mesta)" for ENOSPC, and so on for the numbers a file or
// database meets; any other number gives "sistemska greška broj N".
std::string SystemErrorText(int err);
// The disk has no room for what was to be written: no space left (ENOSPC) or the user's
// share of the disk spent (EDQUOT).
bool DiskFull(int err);

}  // namespace rt
