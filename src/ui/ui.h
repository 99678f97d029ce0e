#pragma once
// The ui vocabulary in one include, for screens and components.

#include "ui/context.h"
#include "ui/geometry.h"
#include "ui/style.h"
#include "ui/view.h"
