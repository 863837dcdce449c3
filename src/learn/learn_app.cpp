#include "learn/learn_app.h"
