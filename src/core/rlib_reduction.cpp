#include "Rlib.hpp"
