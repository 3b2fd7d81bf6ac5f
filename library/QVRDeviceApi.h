/*
 * QVRDeviceApi.h - the application interface of QVRDevice_x64D.dll, the access
 * library of the PCIe light-source control card: four light channels, 16 digital
 * inputs, 16 digital outputs and an input filter.
 *
 * Open a card with QX_QVR_DeviceOpen, which gives a device handle and the card's
 * board type; pass both to every later call, and close the card with
 * QX_QVR_DeviceClose. Every function runs synchronously on the caller's thread
 * and takes no lock: serialise your calls into the library.
 *
 * The handle check. Every function but QX_QVR_DeviceOpen first refuses a handle
 * of 0 or less and a handle that is not open. A refused handle gives 0 (for the
 * functions that return a ResultCode that is RC_OK, so use
 * QX_QVR_Module_ConnectSts to learn whether a handle is open), touches no card
 * and writes through no pointer.
 *
 * Results. Unless stated otherwise a function returns a ResultCode:
 *   RC_OK            the operation is done (or the handle was refused);
 *   RC_IO_FAILED     a register transfer failed; the first failure ends the
 *                    operation and what was written before it stays written;
 *   RC_BAD_ARGUMENT  an argument is out of range; found before any write.
 * A reading is stored through its pointer only when every transfer it needs has
 * succeeded, except where a function says otherwise. Pointers must point to
 * caller-owned storage of the stated width; they are not tested for NULL.
 *
 * The board type is passed on as the card reported it at open; the library does
 * not interpret it.
 *
 * Calling convention: QX_QVR_CALL (cdecl) on every function.
 */
#ifndef QVRDEVICEAPI_H
#define QVRDEVICEAPI_H

#define QX_QVR_CALL __cdecl

/* Names of the library's values. */
typedef long long      DeviceHandle; /* 1000 and up, in the order of successful opens; 0: open failed */
typedef int            BoardType;    /* the byte (0 to 255) the card reports at open */
typedef int            ChannelNo;    /* light channel, 0 to 3 */
typedef int            ChannelState; /* CH_STS_OFF, CH_STS_ON or CH_STS_STROBE */
typedef int            ChannelMode;  /* 0 to 4; modes 0 and 1 are stored alike and read back as 0 */
typedef unsigned int   LineWord;     /* bit n: digital line n (0 to 15); bits 16 to 31 ignored, read as 0 */
typedef unsigned short FilterTime;   /* input filter: set 0 to 127, reads back 0 to 255 */
typedef unsigned int   ResultCode;   /* RC_OK, RC_IO_FAILED or RC_BAD_ARGUMENT */

enum
{
	RC_OK = 0,
	RC_IO_FAILED = 1,
	RC_BAD_ARGUMENT = 2
};

enum
{
	CH_STS_OFF = 0,   /* the channel is off */
	CH_STS_ON = 1,    /* the channel is on; acts only where the channel's first mode bit is set */
	CH_STS_STROBE = 2 /* the channel's strobe switch; acts as CH_STS_ON does */
};

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Open, close, connection ------------------------------------------- */

/* Opens card nCardIndex (the bridge index, 0 to 15) and stores its board type
 * through pnBoardType. Returns the new handle, or 0 when the card cannot be
 * opened; pnBoardType is then left as it was. Shows a message box itself when
 * the bridge cannot be opened or its I/O base cannot be found, and returns once
 * the user has dismissed it. */
DeviceHandle QX_QVR_CALL QX_QVR_DeviceOpen(int nCardIndex, BoardType* pnBoardType);

/* Closes the card. Returns 1 when it was closed, 0 for a refused handle.
 * The handles of one card share the card's bridge: closing any one of them
 * closes the bridge for all, and so does an open of the same card index that
 * fails after opening the bridge (any failure but the message box that the
 * bridge cannot be opened). The other handles are still accepted
 * (QX_QVR_Module_ConnectSts gives 1), but every register transfer through them
 * fails and their functions return RC_IO_FAILED. */
int QX_QVR_CALL QX_QVR_DeviceClose(DeviceHandle hDevice);

/* Returns 1 when hDevice names an open card, 0 otherwise. Makes no transfer. */
unsigned char QX_QVR_CALL QX_QVR_Module_ConnectSts(BoardType nBoardType, DeviceHandle hDevice);

/* ---- Light channels ----------------------------------------------------- */

/* Default set-up of the four channels: all off; then for each channel mode 0,
 * trigger delay 10, strobe duration 100 and brightness 50. Goes on past a failed
 * transfer and always returns RC_OK. */
ResultCode QX_QVR_CALL QX_QVR_Light_Slave_Init(BoardType nBoardType, DeviceHandle hDevice);

/* Sets the brightness of channel nChannel (0 to 3). nIntensity must not be
 * negative; its low byte is written (0 to 255). */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_Intensity(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nIntensity);

/* Reads the brightness of channel nChannel (0 to 3), 0 to 255. */
ResultCode QX_QVR_CALL QX_QVR_Light_Get_Intensity(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnIntensity);

/* Switches channel nChannel (0 to 3) off, on or to its strobe switch. nState
 * above CH_STS_STROBE gives RC_BAD_ARGUMENT; a negative state switches off. On
 * and strobe act only where the channel's first mode bit is set (modes 0, 1 and
 * 4); otherwise nothing is written and the result is RC_OK. */
ResultCode QX_QVR_CALL QX_QVR_Light_SetChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelState nState);

/* Sets the mode (0 to 4) of channel nChannel (0 to 3). The mode is tested after
 * the mode register has been read: a bad mode whose read fails gives RC_IO_FAILED. */
ResultCode QX_QVR_CALL QX_QVR_Light_SetCHMode(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelMode nMode);

/* Reads the mode of channel nChannel (0 to 3): 0, 2, 3 or 4. */
ResultCode QX_QVR_CALL QX_QVR_Light_GetCHMode(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, ChannelMode* pnMode);

/* Sets the trigger delay of channel nChannel (0 to 3), 0 to 20475, kept in steps
 * of 5 (the remainder is dropped). */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_TriggerDelay(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nDelay);

/* Reads the trigger delay of channel nChannel (0 to 3), a multiple of 5. */
ResultCode QX_QVR_CALL QX_QVR_Light_Get_TriggerDelay(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnDelay);

/* Sets the strobe duration of channel nChannel (0 to 3), 0 to 20475, kept in
 * steps of 5. */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_StrobeDuration(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int nDuration);

/* Reads the strobe duration of channel nChannel (0 to 3), a multiple of 5. */
ResultCode QX_QVR_CALL QX_QVR_Light_Get_StrobeDuration(BoardType nBoardType, DeviceHandle hDevice, ChannelNo nChannel, int* pnDuration);

/* Sets the brightness of channels 0 to 3. No value may be negative (nothing is
 * written then); each value's low byte is written, channel 0 first. */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllIntensity(BoardType nBoardType, DeviceHandle hDevice, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3);

/* Switches all channels (nState 0 to 2). CH_STS_ON switches on exactly the
 * channels whose first mode bit is set and switches the others off;
 * CH_STS_STROBE sets the strobe switches of those channels. */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, ChannelState nState);

/* Reads the on/off register: bit n set when channel n is on. Stores 0 when the
 * read fails. */
ResultCode QX_QVR_CALL QX_QVR_Light_Get_AllChStsOnOff(BoardType nBoardType, DeviceHandle hDevice, int* pnStates);

/* Sets the brightness of channels 0 to 3 as QX_QVR_Light_Set_AllIntensity does,
 * then switches all four channels (nState 0 to 2) whatever their modes. */
ResultCode QX_QVR_CALL QX_QVR_Light_Set_Intensity_ChanelSts(BoardType nBoardType, DeviceHandle hDevice, ChannelState nState, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3);

/* ---- Digital inputs and input filter -------------------------------------- */

/* Reads input nLine (0 to 15): stores 1 or 0. A line above 15 stores 0 and
 * returns RC_OK without a transfer. */
ResultCode QX_QVR_CALL QX_QVR_DI_ReadPort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short* pnValue);

/* Reads the 16 inputs: bit n is input n. */
ResultCode QX_QVR_CALL QX_QVR_DI_ReadLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord* pnLines);

/* Sets the input filter, 0 to 127. */
ResultCode QX_QVR_CALL QX_QVR_DI_SetFilter(BoardType nBoardType, DeviceHandle hDevice, FilterTime nFilter);

/* Reads the input filter register, 0 to 255. */
ResultCode QX_QVR_CALL QX_QVR_DI_GetFilter(BoardType nBoardType, DeviceHandle hDevice, FilterTime* pnFilter);

/* ---- Digital outputs ------------------------------------------------------- */

/* Sets output nLine (0 to 15) for a non-zero nValue, clears it for 0; the other
 * outputs keep what the card holds. A line above 15 returns RC_OK and changes
 * nothing. */
ResultCode QX_QVR_CALL QX_QVR_DO_WritePort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short nValue);

/* Reads output nLine (0 to 15) back from the card: stores 1 or 0. A line above
 * 15 stores 0 and returns RC_OK without a transfer. */
ResultCode QX_QVR_CALL QX_QVR_DO_ReadBackPort(BoardType nBoardType, DeviceHandle hDevice, int nLine, unsigned short* pnValue);

/* Writes the 16 outputs: bit n is output n; outputs 0 to 7 are written first. */
ResultCode QX_QVR_CALL QX_QVR_DO_WriteLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord nLines);

/* Reads the 16 outputs back from the card: bit n is output n. */
ResultCode QX_QVR_CALL QX_QVR_DO_ReadBackLine_dW(BoardType nBoardType, DeviceHandle hDevice, LineWord* pnLines);

/* ---- Reserved ------------------------------------------------------------- */
/* These check the handle and return a constant: 0, or 1 for QX_QVR_LoadLightParam
 * and QX_QVR_SaveLightParam (0 for a refused handle). They read none of their
 * other arguments, make no transfer and write through no pointer. */

ResultCode QX_QVR_CALL QX_QVR_Module_Get_ManuInfo(BoardType nBoardType, DeviceHandle hDevice, void* pReserved1, void* pReserved2, void* pReserved3, void* pReserved4, void* pReserved5, void* pReserved6, void* pReserved7);
ResultCode QX_QVR_CALL QX_QVR_Module_Get_CurrentVer(BoardType nBoardType, DeviceHandle hDevice, void* pReserved1, void* pReserved2, void* pReserved3);
ResultCode QX_QVR_CALL QX_QVR_Module_Get_CardInfo(BoardType nBoardType, DeviceHandle hDevice, void* pReserved1, void* pReserved2, void* pReserved3);
ResultCode QX_QVR_CALL QX_QVR_LoadLightParam(BoardType nBoardType, DeviceHandle hDevice, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_SaveLightParam(BoardType nBoardType, DeviceHandle hDevice, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_SelChn(BoardType nBoardType, DeviceHandle hDevice, int nReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigInStatus(BoardType nBoardType, DeviceHandle hDevice, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigCount(BoardType nBoardType, DeviceHandle hDevice, int nReserved, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_SetTrigSteps(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2);
ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigSteps(BoardType nBoardType, DeviceHandle hDevice, int nReserved, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_SetTrigStepIntensity(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2, int nReserved3);
ResultCode QX_QVR_CALL QX_QVR_Light_GetTrigStepIntensity(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_Set_CurrentOut(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2);
ResultCode QX_QVR_CALL QX_QVR_Light_Get_CurrentOut(BoardType nBoardType, DeviceHandle hDevice, int nReserved, void* pReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_Set_AllCurrentOut(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2, int nReserved3, int nReserved4);
ResultCode QX_QVR_CALL QX_QVR_Light_Set_CurrentOut_ChanelSts(BoardType nBoardType, DeviceHandle hDevice, int nReserved1, int nReserved2, int nReserved3, int nReserved4, int nReserved5);
ResultCode QX_QVR_CALL QX_QVR_Light_Set_OutPutType(BoardType nBoardType, DeviceHandle hDevice, int nReserved);
ResultCode QX_QVR_CALL QX_QVR_Light_Get_OutPutType(BoardType nBoardType, DeviceHandle hDevice, void* pReserved);

#ifdef __cplusplus
} /* extern "C" */

/* Four reserved functions carry C++ names, exported with the Microsoft decoration
 * of their parameter types; with GCC the declarations bind to those names. */
#if defined(__GNUC__)
#define QX_QVR_DECORATED(name) __asm__("\"" name "\"")
#else
#define QX_QVR_DECORATED(name)
#endif

ResultCode QX_QVR_CALL QX_QVR_DO_CFG_DOutMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long nReserved1, unsigned long nReserved2, unsigned long nReserved3, unsigned long nReserved4)
	QX_QVR_DECORATED("?QX_QVR_DO_CFG_DOutMode@@YAIH_JKKKK@Z");
ResultCode QX_QVR_CALL QX_QVR_DO_Get_DOutMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long nReserved, unsigned long* pReserved1, unsigned long* pReserved2, unsigned long* pReserved3)
	QX_QVR_DECORATED("?QX_QVR_DO_Get_DOutMode@@YAIH_JKPEAK11@Z");
ResultCode QX_QVR_CALL QX_QVR_DI_CFG_DinMode(BoardType nBoardType, DeviceHandle hDevice, unsigned long nReserved1, unsigned long nReserved2)
	QX_QVR_DECORATED("?QX_QVR_DI_CFG_DinMode@@YAIH_JKK@Z");
ResultCode QX_QVR_CALL QX_QVR_DI_Get_DinCount(BoardType nBoardType, DeviceHandle hDevice, unsigned long nReserved, unsigned long* pReserved1, unsigned long* pReserved2)
	QX_QVR_DECORATED("?QX_QVR_DI_Get_DinCount@@YAIH_JKPEAK1@Z");

#endif /* __cplusplus */

/* ---- Register access -------------------------------------------------------- */
/* Four members of the library's device class CQXZTDIO give direct access to the
 * card's byte registers: bridge nBridge (the card index), register nOffset from
 * the bridge's I/O base. They use no data of the object they are called through,
 * so any pointer will do for it. Reach them with GetProcAddress and these names.
 * A read stores the byte only when the transfer succeeded. Result: 0 done,
 * 1 the transfer failed. The WQ_PCIe_DB_ forms give exactly what the PCIe_IO_
 * forms give. */
#define QX_QVR_NAME_PCIE_IO_READBYTE      "?PCIe_IO_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z"
#define QX_QVR_NAME_PCIE_IO_WRITEBYTE     "?PCIe_IO_WriteByte@CQXZTDIO@@QEAAIIKE@Z"
#define QX_QVR_NAME_WQ_PCIE_DB_READBYTE   "?WQ_PCIe_DB_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z"
#define QX_QVR_NAME_WQ_PCIE_DB_WRITEBYTE  "?WQ_PCIe_DB_WriteByte@CQXZTDIO@@QEAAIIKE@Z"

typedef unsigned int (QX_QVR_CALL *PFN_QX_QVR_READBYTE)(void* pObject, unsigned int nBridge, unsigned long nOffset, unsigned char* pbyValue);
typedef unsigned int (QX_QVR_CALL *PFN_QX_QVR_WRITEBYTE)(void* pObject, unsigned int nBridge, unsigned long nOffset, unsigned char byValue);

#endif /* QVRDEVICEAPI_H */
