// stdafx.h - framework headers of the card access library.
#pragma once

#include <afxwin.h>
#include <afxtempl.h>
