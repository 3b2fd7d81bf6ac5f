// QVRDevice.h - the library's application class and its table of device handles.
#pragma once

#include "stdafx.h"
#include "QXZTDIO.h"

class CQVRDeviceApp : public CWinApp
{
public:
	CQVRDeviceApp();

	// Deletes the device objects still in the handle table, then the base's exit step.
	int ExitInstance() override;

	DECLARE_MESSAGE_MAP()
};

// One record of the handle table.
struct StruAryList
{
	__int64 nHandle;     // the handle number
	CQXZTDIO* pDevice;   // the device object of that handle, owned by the table
};

// The table of open devices, in the order in which they were added, and the
// number that the next added record receives (1000 at load).
extern CArray<StruAryList, StruAryList> g_aryDevice;
extern int g_nNextHandle;

// Appends pDevice under the next number and returns that number; 0 when no
// number is left or the table cannot grow, and the table is then unchanged.
__int64 AddDeviceHandle(CQXZTDIO* pDevice);

// The device of the first record with that handle, or NULL.
CQXZTDIO* FindDeviceByHandle(__int64 nHandle);

// Deletes the device of the first record with that handle and removes the record.
void RemoveDeviceHandle(__int64 nHandle);

// Deletes every record's device, then empties the table.
void RemoveAllDeviceHandles();
