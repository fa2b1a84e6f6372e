// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clib.hpp"
#include "num.hpp"

namespace Clib {

void STRWRITE(std::string& ST, long IND, int& OUT, std::int32_t TA) {
    // A wrong IND only reports the error; the number is still appended at ST's end.
    if (IND != txt::len(ST) + 1) xxxx::ERR_EXIT(999);
    ST.append(num::int_chars(TA).view());
    OUT = txt::len(ST);
}

} // namespace Clib
