// Regina's SAA interface, with the parts the script host uses.
#pragma once

#define INCL_RXFUNC
#define INCL_RXSHV
#define INCL_RXSYSEXIT
#include <rexxsaa.h>
