// host sits below storage.
#include "storage/locations.h"
