#pragma once
// Shared by contacts and rendering.
#include "engine/core/Bounds.h"
