// QVRDevice.cpp - the library's application object, the handle table and the
// exported QX_QVR_ functions.
#include "stdafx.h"
#include "QVRDevice.h"

#include <limits.h>
#include <new>

/////////////////////////////////////////////////////////////////////////////
// Handle table. Constructed before theApp and destroyed after it.

CArray<StruAryList, StruAryList> g_aryDevice;
// Rises by one for each record added and does not go back when records are removed, so a closed
// handle's number cannot come to name a later card.
int g_nNextHandle = 1000;

// After 2147483647 the counter rests at 0: no number is left to issue.
static bool HandleNumberLeft()
{
	return g_nNextHandle > 0;
}

// Takes ownership of pDevice when it returns a handle; on a return of 0 the caller still owns the
// object. The first call issues 1000 and moves the counter to 1001.
__int64 AddDeviceHandle(CQXZTDIO* pDevice)
{
	if (!HandleNumberLeft())
		return 0;

	// The number is copied into the record here because the counter has already moved on by the
	// time the handle is returned.
	const StruAryList record = { static_cast<__int64>(g_nNextHandle), pDevice };
	try
	{
		g_aryDevice.Add(record);
	}
	catch (const std::bad_alloc&)
	{
		return 0;
	}
	// The comparison comes before the addition because INT_MAX + 1 would overflow a signed int.
	// The number counts as used only once its record is in the table.
	g_nNextHandle = g_nNextHandle < INT_MAX ? g_nNextHandle + 1 : 0;
	return record.nHandle;
}

// The index of the record of nHandle, or -1. The handles stand in the table in
// ascending order (each is issued once, above every earlier one, and appended),
// so a binary search finds the one record that a scan from the oldest would.
static INT_PTR FindRecord(__int64 nHandle)
{
	// For an empty table the pointer is not dereferenced: the loop does not run, and the bounds
	// test in the return fails first.
	const StruAryList* pRecords = g_aryDevice.GetData();
	const INT_PTR nRecords = g_aryDevice.GetSize();
	INT_PTR nFirst = 0;
	INT_PTR nCount = nRecords;
	// Records before nFirst are below nHandle, and those from nFirst + nCount onwards are not.
	// Seeking 1002 in 1000, 1002, 1005: index 1 is not below, so nCount becomes 1; index 0 is
	// below, so nFirst becomes 1 and nCount 0, and the result is 1.
	while (nCount > 0)
	{
		const INT_PTR nHalf = nCount / 2;
		if (pRecords[nFirst + nHalf].nHandle < nHandle)
		{
			// The extra 1 drops the probed record as well. Without it a range of one record, where
			// nHalf is 0, would not shrink and the loop would not end.
			nFirst += nHalf + 1;
			nCount -= nHalf + 1;
		}
		else
		{
			// The probed record may be the one sought. It leaves the range, but nFirst still ends
			// on it if all the records before it are below nHandle.
			nCount = nHalf;
		}
	}
	// A handle above all those in the table leaves nFirst equal to nRecords, so the bound is
	// tested before the record is read. Seeking 1003 in 1000, 1002, 1005 ends at index 2, where
	// 1005 differs, and gives -1.
	return nFirst < nRecords && pRecords[nFirst].nHandle == nHandle ? nFirst : -1;
}

// The table keeps ownership of the returned object; the pointer is good only until the record is
// removed.
CQXZTDIO* FindDeviceByHandle(__int64 nHandle)
{
	const INT_PTR nIndex = FindRecord(nHandle);
	return nIndex >= 0 ? g_aryDevice[nIndex].pDevice : NULL;
}

// Does not call CloseDevice itself; QX_QVR_DeviceClose does that beforehand. An unknown handle
// changes nothing.
void RemoveDeviceHandle(__int64 nHandle)
{
	const INT_PTR nIndex = FindRecord(nHandle);
	if (nIndex < 0)
		return;
	// The object goes first, while nIndex still names its record; after RemoveAt the same index
	// would name the following record.
	delete g_aryDevice[nIndex].pDevice;
	// RemoveAt moves the later records down by one and keeps their order. Filling the gap with the
	// last record instead would break the binary search in FindRecord.
	g_aryDevice.RemoveAt(nIndex);
}

// Leaves g_nNextHandle as it is, so handles issued before the table was emptied stay refused
// afterwards.
void RemoveAllDeviceHandles()
{
	for (INT_PTR i = 0; i < g_aryDevice.GetSize(); i++)
		delete g_aryDevice[i].pDevice;
	// The records hold plain pointers, so emptying the array frees no device; the loop above has
	// to run first.
	g_aryDevice.RemoveAll();
}

/////////////////////////////////////////////////////////////////////////////
// The application object

BEGIN_MESSAGE_MAP(CQVRDeviceApp, CWinApp)
END_MESSAGE_MAP()

CQVRDeviceApp::CQVRDeviceApp()
{
}

// MFC calls this when the library is unloaded. CloseDevice's results are ignored, so one card that
// fails to close does not keep the rest open.
int CQVRDeviceApp::ExitInstance()
{
	// Cards that the host left open are closed before their objects go, so that
	// their bridges and events are released with the library.
	for (INT_PTR i = 0; i < g_aryDevice.GetSize(); i++)
		g_aryDevice[i].pDevice->CloseDevice();
	RemoveAllDeviceHandles();
	return CWinApp::ExitInstance();
}

// The one application object that MFC expects in the module. Its place below g_aryDevice matters:
// globals of one source file are constructed in order of definition and destroyed in reverse.
CQVRDeviceApp theApp;

/////////////////////////////////////////////////////////////////////////////
// Exported functions

namespace {

// The handle check of every export but QX_QVR_DeviceOpen: the device of an open
// handle, or NULL for a handle of 0 or less, one not in the table or an object
// without the live mark.
CQXZTDIO* AcceptHandle(DeviceHandle hDevice)
{
	// 0 is what a failed open returns, so a host that passes it on is turned away without a
	// search.
	if (hDevice <= 0)
		return NULL;
	CQXZTDIO* pDevice = FindDeviceByHandle(hDevice);
	if (pDevice == NULL || pDevice->m_byLiveMark != QVR_LIVE_MARK)
		return NULL;
	return pDevice;
}

// Hands an export to the device's member of the same name, with the board type and
// the export's other arguments; a refused handle gives 0.
template<typename Result, typename... Params, typename... Args>
Result Forward(DeviceHandle hDevice, Result (CQXZTDIO::*pfnMember)(int, Params...), BoardType nBoardType, Args... args)
{
	CQXZTDIO* pDevice = AcceptHandle(hDevice);
	// Result() is zero for the return types used here: RC_OK for a ResultCode, "not connected" for
	// QX_QVR_Module_ConnectSts. Params and Args are deduced separately, so the arguments convert
	// to the member's own parameter types at this call.
	return pDevice != NULL ? (pDevice->*pfnMember)(nBoardType, args...) : Result();
}

} // namespace

// Each call makes a new device object and record, even for a card index that is already open.
// Every failure undoes the steps before it, since the object has no other owner until
// AddDeviceHandle succeeds.
DeviceHandle QX_QVR_CALL QX_QVR_DeviceOpen(int nCardIndex, BoardType* pnBoardType)
{
	// Once every handle number has been issued, no card is touched.
	if (!HandleNumberLeft())
		return 0;

	// The nothrow form reports lack of memory as NULL, which becomes a return of 0 for the host.
	CQXZTDIO* pDevice = new (std::nothrow) CQXZTDIO;
	if (pDevice == NULL)
		return 0;

	// The caller's board type is written only when the whole open succeeded.
	BoardType nBoardType = 0;
	if (!pDevice->OpenDevice(nCardIndex, &nBoardType))
	{
		// The object is not in the table yet, so it is deleted directly and not through
		// RemoveDeviceHandle.
		delete pDevice;
		return 0;
	}

	const DeviceHandle hDevice = AddDeviceHandle(pDevice);
	if (hDevice == 0)
	{
		// Unlike the branch above, the card is open by now, so it must be closed before its object
		// is deleted.
		pDevice->CloseDevice();
		delete pDevice;
		return 0;
	}
	*pnBoardType = nBoardType;
	return hDevice;
}

// A second close of the same handle finds no record and returns 0.
int QX_QVR_CALL QX_QVR_DeviceClose(DeviceHandle hDevice)
{
	CQXZTDIO* pDevice = AcceptHandle(hDevice);
	if (pDevice == NULL)
		return 0;
	// The result is kept in a local because the next line deletes the object.
	const bool bClosed = pDevice->CloseDevice();
	// The record goes whatever CloseDevice returned, so the handle is refused from here on even
	// after a return of 0.
	RemoveDeviceHandle(hDevice);
	return bClosed;
}

unsigned char QX_QVR_CALL QX_QVR_Module_ConnectSts(BoardType nBoardType, DeviceHandle hDevice)
{
	return Forward(hDevice, &CQXZTDIO::Module_ConnectSts, nBoardType);
}

ResultCode QX_QVR_CALL QX_QVR_Module_Get_ManuInfo(BoardType nBoardType, DeviceHandle hDevice, void* p1, void* p2, void* p3, void* p4, void* p5, void* p6, void* p7)
{
	return Forward(hDevice, &CQXZTDIO::Module_Get_ManuInfo, nBoardType, p1, p2, p3, p4, p5, p6, p7);
}

ResultCode QX_QVR_CALL QX_QVR_Module_Get_CurrentVer(BoardType nBoardType, DeviceHandle hDevice, void* p1, void* p2, void* p3)
{
	return Forward(hDevice, &CQXZTDIO::Module_Get_CurrentVer, nBoardType, p1, p2, p3);
}

ResultCode QX_QVR_CALL QX_QVR_Module_Get_CardInfo(BoardType nBoardType, DeviceHandle hDevice, void* p1, void* p2, void* p3)
{
	return Forward(hDevice, &CQXZTDIO::Module_Get_CardInfo, nBoardType, p1, p2, p3);
}

// By the API header an accepted handle gives 1 here and in QX_QVR_SaveLightParam, so that 1 does
// not mean RC_IO_FAILED.
ResultCode QX_QVR_CALL QX_QVR_LoadLightParam(BoardType nBoardType, DeviceHandle hDevice, void* p1)
{
	return Forward(hDevice, &CQXZTDIO::LoadLightParam, nBoardType, p1);
}

ResultCode QX_QVR_CALL QX_QVR_SaveLightParam(BoardType nBoardType, DeviceHandle hDevice, void* p1)
{
	return Forward(hDevice, &CQXZTDIO::SaveLightParam, nBoardType, p1);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Slave_Init(BoardType nBoardType, DeviceHandle hDevice)
{
	return Forward(hDevice, &CQXZTDIO::Light_Slave_Init, nBoardType);
}

// Only the low byte counts, as the API header states: 300 is 0x12C and sets brightness 0x2C, which
// is 44.
ResultCode QX_QVR_CALL QX_QVR_Light_Set_Intensity(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nIntensity)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_Intensity, nBoardType, nChannel, nIntensity);
}

// With a refused handle this returns RC_OK and leaves *pnIntensity unwritten, as the other reading
// exports do with their pointers, so RC_OK alone does not prove that a value was stored.
ResultCode QX_QVR_CALL QX_QVR_Light_Get_Intensity(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnIntensity)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_Intensity, nBoardType, nChannel, pnIntensity);
}

ResultCode QX_QVR_CALL QX_QVR_Light_SetChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelState nState)
{
	return Forward(hDevice, &CQXZTDIO::Light_SetChStsOnOff, nBoardType, nChannel, nState);
}

ResultCode QX_QVR_CALL QX_QVR_Light_SetCHMode(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelMode nMode)
{
	return Forward(hDevice, &CQXZTDIO::Light_SetCHMode, nBoardType, nChannel, nMode);
}

ResultCode QX_QVR_CALL QX_QVR_Light_GetCHMode(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelMode* pnMode)
{
	return Forward(hDevice, &CQXZTDIO::Light_GetCHMode, nBoardType, nChannel, pnMode);
}

// Steps of 5 drop the remainder: a delay of 23 is kept, and read back, as 20.
ResultCode QX_QVR_CALL QX_QVR_Light_Set_TriggerDelay(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nDelay)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_TriggerDelay, nBoardType, nChannel, nDelay);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Get_TriggerDelay(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnDelay)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_TriggerDelay, nBoardType, nChannel, pnDelay);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_StrobeDuration(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nDuration)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_StrobeDuration, nBoardType, nChannel, nDuration);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Get_StrobeDuration(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnDuration)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_StrobeDuration, nBoardType, nChannel, pnDuration);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllIntensity(BoardType nBoardType, DeviceHandle hDevice, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_AllIntensity, nBoardType, nIntensity0, nIntensity1, nIntensity2, nIntensity3);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, ChannelState nState)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_AllChStsOnOff, nBoardType, nState);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Get_AllChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, int* pnStates)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_AllChStsOnOff, nBoardType, pnStates);
}

// The state stands before the four brightness values. All five are plain int, so the compiler
// accepts them in a wrong order without complaint.
ResultCode QX_QVR_CALL QX_QVR_Light_Set_Intensity_ChanelSts(BoardType nBoardType, DeviceHandle hDevice, ChannelState nState, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_Intensity_ChanelSts, nBoardType, nState, nIntensity0, nIntensity1, nIntensity2, nIntensity3);
}

ResultCode QX_QVR_CALL QX_QVR_Light_SelChn(BoardType nBoardType, DeviceHandle hDevice, int n1)
{
	return Forward(hDevice, &CQXZTDIO::Light_SelChn, nBoardType, n1);
}

ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigInStatus(BoardType nBoardType, DeviceHandle hDevice, void* p1)
{
	return Forward(hDevice, &CQXZTDIO::Light_GetTrigInStatus, nBoardType, p1);
}

ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigCount(BoardType nBoardType, DeviceHandle hDevice, int n1, void* p2)
{
	return Forward(hDevice, &CQXZTDIO::Light_GetTrigCount, nBoardType, n1, p2);
}

ResultCode QX_QVR_CALL QX_QVR_Light_SetTrigSteps(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2)
{
	return Forward(hDevice, &CQXZTDIO::Light_SetTrigSteps, nBoardType, n1, n2);
}

ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigSteps(BoardType nBoardType, DeviceHandle hDevice, int n1, void* p2)
{
	return Forward(hDevice, &CQXZTDIO::Light_GetTrigSteps, nBoardType, n1, p2);
}

ResultCode QX_QVR_CALL QX_QVR_Light_SetTrigStepIntensity(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2, int n3)
{
	return Forward(hDevice, &CQXZTDIO::Light_SetTrigStepIntensity, nBoardType, n1, n2, n3);
}

ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigStepIntensity(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2, void* p3)
{
	return Forward(hDevice, &CQXZTDIO::Light_GetTrigStepIntensity, nBoardType, n1, n2, p3);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_CurrentOut(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_CurrentOut, nBoardType, n1, n2);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Get_CurrentOut(BoardType nBoardType, DeviceHandle hDevice, int n1, void* p2)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_CurrentOut, nBoardType, n1, p2);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllCurrentOut(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2, int n3, int n4)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_AllCurrentOut, nBoardType, n1, n2, n3, n4);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_CurrentOut_ChanelSts(BoardType nBoardType, DeviceHandle hDevice, int n1, int n2, int n3, int n4, int n5)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_CurrentOut_ChanelSts, nBoardType, n1, n2, n3, n4, n5);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Set_OutPutType(BoardType nBoardType, DeviceHandle hDevice, int n1)
{
	return Forward(hDevice, &CQXZTDIO::Light_Set_OutPutType, nBoardType, n1);
}

ResultCode QX_QVR_CALL QX_QVR_Light_Get_OutPutType(BoardType nBoardType, DeviceHandle hDevice, void* p1)
{
	return Forward(hDevice, &CQXZTDIO::Light_Get_OutPutType, nBoardType, p1);
}

ResultCode QX_QVR_CALL QX_QVR_DI_ReadPort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short* pnValue)
{
	return Forward(hDevice, &CQXZTDIO::DI_ReadPort, nBoardType, nLine, pnValue);
}

ResultCode QX_QVR_CALL QX_QVR_DI_ReadLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord* pnLines)
{
	return Forward(hDevice, &CQXZTDIO::DI_ReadLine_dW, nBoardType, pnLines);
}

// FilterTime is 16 bits wide, so a wider value is cut at the call, before any range test: 65541
// arrives as 5, and -1 as 65535.
ResultCode QX_QVR_CALL QX_QVR_DI_SetFilter(BoardType nBoardType, DeviceHandle hDevice, FilterTime nFilter)
{
	return Forward(hDevice, &CQXZTDIO::DI_SetFilter, nBoardType, nFilter);
}

ResultCode QX_QVR_CALL QX_QVR_DI_GetFilter(BoardType nBoardType, DeviceHandle hDevice, FilterTime* pnFilter)
{
	return Forward(hDevice, &CQXZTDIO::DI_GetFilter, nBoardType, pnFilter);
}

// This function and the other three with unsigned long parameters have C++ linkage. Their
// parameter types are part of the exported name, so changing one breaks hosts that link to the old
// name.
ResultCode QX_QVR_CALL QX_QVR_DI_CFG_DinMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long n1, unsigned long n2)
{
	return Forward(hDevice, &CQXZTDIO::DI_CFG_DinMode, nBoardType, n1, n2);
}

ResultCode QX_QVR_CALL QX_QVR_DI_Get_DinCount(BoardType nBoardType, DeviceHandle hDevice, unsigned long n1, unsigned long* p2, unsigned long* p3)
{
	return Forward(hDevice, &CQXZTDIO::DI_Get_DinCount, nBoardType, n1, p2, p3);
}

// nValue is also 16 bits wide: 0x10000 arrives as 0 and clears the output instead of setting it.
ResultCode QX_QVR_CALL QX_QVR_DO_WritePort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short nValue)
{
	return Forward(hDevice, &CQXZTDIO::DO_WritePort, nBoardType, nLine, nValue);
}

ResultCode QX_QVR_CALL QX_QVR_DO_ReadBackPort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short* pnValue)
{
	return Forward(hDevice, &CQXZTDIO::DO_ReadBackPort, nBoardType, nLine, pnValue);
}

// Replaces all 16 outputs at once: 0x0009 sets outputs 0 and 3 and clears the others. Use
// QX_QVR_DO_WritePort to change a single line.
ResultCode QX_QVR_CALL QX_QVR_DO_WriteLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord nLines)
{
	return Forward(hDevice, &CQXZTDIO::DO_WriteLine_dW, nBoardType, nLines);
}

ResultCode QX_QVR_CALL QX_QVR_DO_ReadBackLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord* pnLines)
{
	return Forward(hDevice, &CQXZTDIO::DO_ReadBackLine_dW, nBoardType, pnLines);
}

ResultCode QX_QVR_CALL QX_QVR_DO_CFG_DOutMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long n1, unsigned long n2, unsigned long n3, unsigned long n4)
{
	return Forward(hDevice, &CQXZTDIO::DO_CFG_DOutMode, nBoardType, n1, n2, n3, n4);
}

ResultCode QX_QVR_CALL QX_QVR_DO_Get_DOutMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long n1, unsigned long* p2, unsigned long* p3, unsigned long* p4)
{
	return Forward(hDevice, &CQXZTDIO::DO_Get_DOutMode, nBoardType, n1, p2, p3, p4);
}
