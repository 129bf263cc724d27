#include "shogi/color.hpp"
