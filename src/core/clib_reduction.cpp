#include "Clib.hpp"
