// The widget layer in one include.
#pragma once

#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printers.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Types.h"
