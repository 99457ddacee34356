#include "platform/prompt/UserPrompt.h"
