// stdafx.h - framework headers of the demonstration program.
#pragma once

#include <afxwin.h>
