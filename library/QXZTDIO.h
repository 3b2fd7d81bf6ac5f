// QXZTDIO.h - the device class CQXZTDIO: one open light-source card and the byte
// registers behind it.
#pragma once

#include "stdafx.h"
#include "QVRDeviceApi.h"

/*
 * Register map. Every register is one byte in the I/O space of the card's CH36x
 * bridge, at its offset from the bridge's I/O base; ch is the channel, 0 to 3.
 *
 *   1           REG_STROBE_SWITCH  written only: bit ch is channel ch's strobe switch
 *   2           REG_CH_MODE        bit ch: first mode bit of channel ch (also gates on
 *                                  and strobe); bit ch + 4: its second mode bit
 *   3           REG_BOARD_TYPE     the board type, read once in every open
 *   4 + 16 ch   REG_CH_INTENSITY   brightness of channel ch, the whole byte
 *   6/7 + 16 ch REG_CH_DELAY       trigger delay of channel ch, low byte / high nibble
 *   8/9 + 16 ch REG_CH_DURATION    strobe duration of channel ch, as the delay
 *   17          REG_CH_ONOFF       bit ch: channel ch is on
 *   65          REG_DI_FILTER      input filter, written 0 to 127, read as a byte
 *   66, 67      REG_DI_LO, _HI     inputs 0 to 7, 8 to 15 (read only)
 *   68, 69      REG_DO_LO, _HI     outputs 0 to 7, 8 to 15 (read back from the card)
 *   250         REG_SETUP          low nibble set to 0xA in every open
 *
 * Times (delay, duration) are stored as the 12-bit count q = t / 5: q's low byte
 * in the low register, its bits 8-11 in the low nibble of the high register,
 * whose upper nibble is written as 0 and ignored on reading.
 *
 * A channel mode is stored as (first, second) mode bit: modes 0 and 1 as (1, 0),
 * 2 as (0, 0), 3 as (0, 1), 4 as (1, 1).
 */
enum : ULONG
{
	REG_STROBE_SWITCH = 1,
	REG_CH_MODE = 2,
	REG_BOARD_TYPE = 3,
	REG_CH_ONOFF = 17,
	REG_DI_FILTER = 65,
	REG_DI_LO = 66,
	REG_DI_HI = 67,
	REG_DO_LO = 68,
	REG_DO_HI = 69,
	REG_SETUP = 250,
};

inline ULONG REG_CH_INTENSITY(int ch) { return 4 + 16 * ULONG(ch); }
inline ULONG REG_CH_DELAY_LO(int ch) { return 6 + 16 * ULONG(ch); }
inline ULONG REG_CH_DELAY_HI(int ch) { return 7 + 16 * ULONG(ch); }
inline ULONG REG_CH_DURATION_LO(int ch) { return 8 + 16 * ULONG(ch); }
inline ULONG REG_CH_DURATION_HI(int ch) { return 9 + 16 * ULONG(ch); }

// Bits of REG_STROBE_SWITCH, REG_CH_MODE and REG_CH_ONOFF.
inline BYTE CH_BIT(int ch) { return BYTE(1U << ch); }        // channel ch; first mode bit
inline BYTE CH_MODE2_BIT(int ch) { return BYTE(0x10U << ch); } // second mode bit
const BYTE CH_ALL_BITS = 0x0F;                                 // the four channels

const BYTE SETUP_KEEP_MASK = 0xF0; // REG_SETUP: the high nibble is written back as read
const BYTE SETUP_LOW_NIBBLE = 0x0A;

// The card's limits.
const int QVR_CHANNELS = 4;        // channels 0 to 3
const int QVR_MODE_MAX = 4;        // channel modes 0 to 4
const int QVR_TIME_STEP = 5;       // delay and duration are kept in steps of 5
const int QVR_TIME_MAX = 20475;    // 4095 steps
const USHORT QVR_FILTER_MAX = 127; // input filter values that may be written
const int QVR_LINES_PER_REG = 8;   // digital lines in a register
const int QVR_LINE_MAX = 15;       // digital lines 0 to 15

// Bridge configuration byte at offset 2 (low byte of the Device ID) of the cards' bridges.
const ULONG PCI_CFG_DEVICE_ID_LOW = 2;
const BYTE BRIDGE_DEVICE_ID_LOW_A = 0x30;
const BYTE BRIDGE_DEVICE_ID_LOW_B = 0x31;

const BYTE QVR_LIVE_MARK = 0x55;
const UINT QVR_BRIDGES = 16; // bridge indexes 0 to 15

// The I/O base address fetched by the latest open that reached the base fetch.
extern ULONG_PTR g_ulIoBase;

// A record of m_arySlaveIPParam: a slave's network parameters under its number.
struct Tag_SlaveIPParam
{
	int nSlaveNo;        // the key
	BYTE abyIPAddr[4];   // IPv4 address, first byte first
	USHORT nPort;        // port number
};

// The four byte accessors are exported under their Microsoft-decorated names.
#if defined(__GNUC__)
#define QVR_EXPORT_NAME(name) __asm__("\"" name "\"")
#else
#define QVR_EXPORT_NAME(name)
#endif

class CQXZTDIO
{
public:
	CQXZTDIO();
	virtual ~CQXZTDIO();

	// Open and close
	bool OpenDevice(int nIndex, int* pnBoardType);
	bool CloseDevice();

	// Byte accessors: bridge nIndex, register nOffset from the bridge's I/O base.
	// Results 0 (RC_OK) done, 1 (RC_IO_FAILED) the transfer failed; a read stores
	// the byte only when it succeeded. They read no field of the object.
	UINT PCIe_IO_ReadByte(UINT nIndex, ULONG nOffset, BYTE* pbyValue)
		QVR_EXPORT_NAME("?PCIe_IO_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z");
	UINT PCIe_IO_WriteByte(UINT nIndex, ULONG nOffset, BYTE byValue)
		QVR_EXPORT_NAME("?PCIe_IO_WriteByte@CQXZTDIO@@QEAAIIKE@Z");
	UINT WQ_PCIe_DB_ReadByte(UINT nIndex, ULONG nOffset, BYTE* pbyValue)
		QVR_EXPORT_NAME("?WQ_PCIe_DB_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z");
	UINT WQ_PCIe_DB_WriteByte(UINT nIndex, ULONG nOffset, BYTE byValue)
		QVR_EXPORT_NAME("?WQ_PCIe_DB_WriteByte@CQXZTDIO@@QEAAIIKE@Z");

	// Module
	bool Module_ConnectSts(int nBoardType);
	UINT Module_Get_ManuInfo(int nBoardType, void*, void*, void*, void*, void*, void*, void*);
	UINT Module_Get_CurrentVer(int nBoardType, void*, void*, void*);
	UINT Module_Get_CardInfo(int nBoardType, void*, void*, void*);
	bool LoadLightParam(int nBoardType, void*);
	bool SaveLightParam(int nBoardType, void*);

	// Light channels
	UINT Light_Slave_Init(int nBoardType);
	UINT Light_Set_Intensity(int nBoardType, int nChannel, int nIntensity);
	UINT Light_Get_Intensity(int nBoardType, int nChannel, int* pnIntensity);
	UINT Light_SetChStsOnOff(int nBoardType, int nChannel, int nState);
	UINT Light_SetCHMode(int nBoardType, int nChannel, int nMode);
	UINT Light_GetCHMode(int nBoardType, int nChannel, int* pnMode);
	UINT Light_Set_TriggerDelay(int nBoardType, int nChannel, int nDelay);
	UINT Light_Get_TriggerDelay(int nBoardType, int nChannel, int* pnDelay);
	UINT Light_Set_StrobeDuration(int nBoardType, int nChannel, int nDuration);
	UINT Light_Get_StrobeDuration(int nBoardType, int nChannel, int* pnDuration);
	UINT Light_Set_AllIntensity(int nBoardType, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3);
	UINT Light_Set_AllChStsOnOff(int nBoardType, int nState);
	UINT Light_Get_AllChStsOnOff(int nBoardType, int* pnStates);
	UINT Light_Set_Intensity_ChanelSts(int nBoardType, int nState, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3);
	UINT Light_SelChn(int nBoardType, int);
	UINT Light_GetTrigInStatus(int nBoardType, void*);
	UINT Light_GetTrigCount(int nBoardType, int, void*);
	UINT Light_SetTrigSteps(int nBoardType, int, int);
	UINT Light_GetTrigSteps(int nBoardType, int, void*);
	UINT Light_SetTrigStepIntensity(int nBoardType, int, int, int);
	UINT Light_GetTrigStepIntensity(int nBoardType, int, int, void*);
	UINT Light_Set_CurrentOut(int nBoardType, int, int);
	UINT Light_Get_CurrentOut(int nBoardType, int, void*);
	UINT Light_Set_AllCurrentOut(int nBoardType, int, int, int, int);
	UINT Light_Set_CurrentOut_ChanelSts(int nBoardType, int, int, int, int, int);
	UINT Light_Set_OutPutType(int nBoardType, int);
	UINT Light_Get_OutPutType(int nBoardType, void*);

	// Digital inputs and input filter
	UINT DI_ReadPort(int nBoardType, int nLine, USHORT* pnValue);
	UINT DI_ReadLine_dW(int nBoardType, UINT* pnLines);
	UINT DI_SetFilter(int nBoardType, USHORT nFilter);
	UINT DI_GetFilter(int nBoardType, USHORT* pnFilter);
	UINT DI_CFG_DinMode(int nBoardType, ULONG, ULONG);
	UINT DI_Get_DinCount(int nBoardType, ULONG, ULONG*, ULONG*);

	// Digital outputs
	UINT DO_WritePort(int nBoardType, int nLine, USHORT nValue);
	UINT DO_ReadBackPort(int nBoardType, int nLine, USHORT* pnValue);
	UINT DO_WriteLine_dW(int nBoardType, UINT nLines);
	UINT DO_ReadBackLine_dW(int nBoardType, UINT* pnLines);
	UINT DO_CFG_DOutMode(int nBoardType, ULONG, ULONG, ULONG, ULONG);
	UINT DO_Get_DOutMode(int nBoardType, ULONG, ULONG*, ULONG*, ULONG*);

	// Helpers that nothing in the system calls.
	int HexTextToBytes(CString strText, BYTE* pbyBytes);
	int HexDigitValue(char ch);
	void FindSlaveIPParam(Tag_SlaveIPParam* pParam);
	void SetSlaveIPParam(Tag_SlaveIPParam* pParam);

	HANDLE m_hSendReadEvent;  // the object's handle of the event "EtSendRead"
	BYTE m_byLiveMark;        // QVR_LIVE_MARK for the life of the object
	int m_nDevIndex;          // the bridge index of the card
	bool m_bOpened;           // the card is open
	CArray<Tag_SlaveIPParam, Tag_SlaveIPParam&> m_arySlaveIPParam;

private:
	CQXZTDIO(const CQXZTDIO&) = delete;
	CQXZTDIO& operator=(const CQXZTDIO&) = delete;

	// Transfers of the register operations, on the object's own card.
	UINT ReadReg(ULONG nOffset, BYTE* pbyValue);
	UINT WriteReg(ULONG nOffset, BYTE byValue);

	// A time register pair of a channel: REG_CH_DELAY_* or REG_CH_DURATION_*.
	typedef ULONG (*PFN_CH_REG)(int ch);
	UINT SetTime(int nChannel, int nTime, PFN_CH_REG pfnRegLow, PFN_CH_REG pfnRegHigh);
	UINT GetTime(int nChannel, int* pnTime, PFN_CH_REG pfnRegLow, PFN_CH_REG pfnRegHigh);

	// Writes the four brightnesses, channel 0 first, up to the first failure.
	UINT WriteIntensities(const int anIntensity[QVR_CHANNELS]);

	// A digital line or word of the group with registers nRegLow and nRegHigh.
	UINT ReadLine(int nLine, ULONG nRegLow, ULONG nRegHigh, USHORT* pnValue);
	UINT ReadWord(ULONG nRegLow, ULONG nRegHigh, UINT* pnLines);
};
