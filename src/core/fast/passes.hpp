// SPDX-License-Identifier: GPL-3.0-or-later
// The fast pass loop of the real evaluator: the same texts and the same status as the plain
// passes, at a bounded cost for every input (see docs/fast-passes.md).
#pragma once

#include <string>

namespace Rlib::fast {

std::string OPERATION(std::string BUFFF, std::string& BUI);

} // namespace Rlib::fast
