// The light-channel operations through their exports: the transfers that each
// makes, the register encodings, the arguments it refuses before touching the
// card, and what a failed transfer leaves behind.
#include "CardFixture.h"

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

const ULONG SLOT = 5;
const BoardType BOARD = 1;
const int UNTOUCHED = 0x77;

// The light registers.
const ULONG REG_STROBE_SWITCH = 1;
const ULONG REG_CH_MODE = 2;
const ULONG REG_CH_ONOFF = 17;
ULONG IntensityRegister(int nChannel) { return ULONG(4 + 16 * nChannel); }
ULONG DelayLowRegister(int nChannel) { return ULONG(6 + 16 * nChannel); }
ULONG DurationLowRegister(int nChannel) { return ULONG(8 + 16 * nChannel); }

typedef ResultCode (QX_QVR_CALL* PFN_SETTIME)(BoardType, DeviceHandle, ChannelNo, int);
typedef ResultCode (QX_QVR_CALL* PFN_GETTIME)(BoardType, DeviceHandle, ChannelNo, int*);

// The two register pairs that hold a time: the trigger delay and the strobe duration.
struct TimeFamily
{
	const char* pszName;
	PFN_SETTIME pfnSet;
	PFN_GETTIME pfnGet;
	ULONG (*pfnLowRegister)(int nChannel);
};

const TimeFamily s_aTimeFamilies[] = {
	{ "trigger delay", QX_QVR_Light_Set_TriggerDelay, QX_QVR_Light_Get_TriggerDelay, DelayLowRegister },
	{ "strobe duration", QX_QVR_Light_Set_StrobeDuration, QX_QVR_Light_Get_StrobeDuration, DurationLowRegister },
};

using LightTest = OneCardTest<SLOT>;

} // namespace

TEST_F(LightTest, IntensityWritesTheLowByteAndReadsTheWholeByte)
{
	struct Case
	{
		int nChannel;
		int nIntensity;
		UCHAR byWritten;
	} const cases[] = {
		{ 0, 0, 0 },
		{ 1, 255, 255 }, // reads back as 255, not as a negative byte
		{ 2, 256, 0 },
		{ 3, 300, 44 },
		{ 0, INT_MAX, 0xFF },
		{ 1, 0x180, 0x80 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "channel " << c.nChannel << ", brightness " << c.nIntensity);
		const ULONG nReg = IntensityRegister(c.nChannel);
		Preset({ { nReg, 0x5A } });
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_Intensity(BOARD, m_hDevice, c.nChannel, c.nIntensity));
		EXPECT_EQ(std::vector<Transfer>{ W(nReg, c.byWritten) }, LoggedTransfers(SLOT));
		EXPECT_EQ(c.byWritten, SimRegister(SLOT, nReg));

		CH367Sim_ClearLog();
		int nIntensity = UNTOUCHED;
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_Intensity(BOARD, m_hDevice, c.nChannel, &nIntensity));
		EXPECT_EQ(std::vector<Transfer>{ R(nReg, c.byWritten) }, LoggedTransfers(SLOT));
		EXPECT_EQ(int(c.byWritten), nIntensity);
	}
}

TEST_F(LightTest, AllIntensitiesGoToChannelsZeroToThreeThenTheStateToAllFour)
{
	const int NO_STATE = INT_MIN; // QX_QVR_Light_Set_AllIntensity
	struct Case
	{
		int nState;
		int anIntensity[4];
		std::vector<Transfer> transfers;
		UCHAR byOnOff;
		UCHAR byStrobe;
	} const cases[] = {
		{ NO_STATE, { 10, 20, 30, 40 }, { W(4, 10), W(20, 20), W(36, 30), W(52, 40) }, 0xF0, 0x00 },
		{ NO_STATE, { 256, 300, 255, 0 }, { W(4, 0), W(20, 44), W(36, 255), W(52, 0) }, 0xF0, 0x00 },
		// The state reaches all four channels whatever their mode bits (0 here),
		// and the mode register is not read.
		{ CH_STS_ON, { 1, 2, 3, 4 }, { W(4, 1), W(20, 2), W(36, 3), W(52, 4), W(17, 0x0F) }, 0x0F, 0x00 },
		{ CH_STS_STROBE, { 300, 0, 0, 256 }, { W(4, 44), W(20, 0), W(36, 0), W(52, 0), W(1, 0x0F) }, 0xF0, 0x0F },
		{ CH_STS_OFF, { 5, 6, 7, 8 }, { W(4, 5), W(20, 6), W(36, 7), W(52, 8), W(17, 0x00) }, 0x00, 0x00 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.nState == NO_STATE ? std::string("all intensities")
		                                  : "intensities and state " + std::to_string(c.nState));
		Preset({ { REG_CH_MODE, 0x00 }, { REG_CH_ONOFF, 0xF0 }, { REG_STROBE_SWITCH, 0x00 },
		         { 4, 0xEE }, { 20, 0xEE }, { 36, 0xEE }, { 52, 0xEE } });
		const int* an = c.anIntensity;
		const ResultCode nResult = c.nState == NO_STATE
		    ? QX_QVR_Light_Set_AllIntensity(BOARD, m_hDevice, an[0], an[1], an[2], an[3])
		    : QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, m_hDevice, c.nState, an[0], an[1], an[2], an[3]);
		EXPECT_EQ(unsigned(RC_OK), nResult);
		EXPECT_EQ(c.transfers, LoggedTransfers(SLOT));
		for (int nChannel = 0; nChannel < 4; nChannel++)
			EXPECT_EQ(UCHAR(an[nChannel]), SimRegister(SLOT, IntensityRegister(nChannel))) << "channel " << nChannel;
		EXPECT_EQ(c.byOnOff, SimRegister(SLOT, REG_CH_ONOFF));
		EXPECT_EQ(c.byStrobe, SimRegister(SLOT, REG_STROBE_SWITCH));
		EXPECT_EQ(0x00, SimRegister(SLOT, REG_CH_MODE));
	}
}

TEST_F(LightTest, TimesAreKeptAsTwelveBitCountsOfFive)
{
	struct Case
	{
		int nChannel;
		int nTime;
		UCHAR byLow;
		UCHAR byHigh;
		int nReadBack;
	} const cases[] = {
		{ 0, 0, 0x00, 0x00, 0 },
		{ 1, 4, 0x00, 0x00, 0 },
		{ 2, 9, 0x01, 0x00, 5 },
		{ 3, 12, 0x02, 0x00, 10 },
		{ 0, 1279, 0xFF, 0x00, 1275 },
		{ 1, 1284, 0x00, 0x01, 1280 },
		{ 2, 20474, 0xFE, 0x0F, 20470 },
		{ 3, 20475, 0xFF, 0x0F, 20475 },
	};
	for (const TimeFamily& f : s_aTimeFamilies)
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << f.pszName << " " << c.nTime << " on channel " << c.nChannel);
			const ULONG nLow = f.pfnLowRegister(c.nChannel);
			Preset({ { nLow, 0xEE }, { nLow + 1, 0xFE } }); // the upper nibble is written as 0
			EXPECT_EQ(unsigned(RC_OK), f.pfnSet(BOARD, m_hDevice, c.nChannel, c.nTime));
			EXPECT_EQ((std::vector<Transfer>{ W(nLow, c.byLow), W(nLow + 1, c.byHigh) }), LoggedTransfers(SLOT));
			EXPECT_EQ(c.byLow, SimRegister(SLOT, nLow));
			EXPECT_EQ(c.byHigh, SimRegister(SLOT, nLow + 1));

			CH367Sim_ClearLog();
			int nTime = UNTOUCHED;
			EXPECT_EQ(unsigned(RC_OK), f.pfnGet(BOARD, m_hDevice, c.nChannel, &nTime));
			EXPECT_EQ((std::vector<Transfer>{ R(nLow, c.byLow), R(nLow + 1, c.byHigh) }), LoggedTransfers(SLOT));
			EXPECT_EQ(c.nReadBack, nTime);
		}
	}
}

TEST_F(LightTest, TimeReadIgnoresTheUpperNibbleOfTheHighRegister)
{
	struct Case
	{
		int nChannel;
		UCHAR byLow;
		UCHAR byHigh;
		int nTime;
	} const cases[] = {
		{ 0, 0x10, 0xF3, 3920 },
		{ 1, 0xFF, 0xFF, 20475 },
		{ 2, 0x00, 0xF0, 0 },
		{ 3, 0x80, 0x00, 640 },
	};
	for (const TimeFamily& f : s_aTimeFamilies)
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << f.pszName << " on channel " << c.nChannel << ", low 0x" << std::hex
			                                << int(c.byLow) << ", high 0x" << int(c.byHigh));
			const ULONG nLow = f.pfnLowRegister(c.nChannel);
			Preset({ { nLow, c.byLow }, { nLow + 1, c.byHigh } });
			int nTime = UNTOUCHED;
			EXPECT_EQ(unsigned(RC_OK), f.pfnGet(BOARD, m_hDevice, c.nChannel, &nTime));
			EXPECT_EQ(c.nTime, nTime);
			EXPECT_EQ((std::vector<Transfer>{ R(nLow, c.byLow), R(nLow + 1, c.byHigh) }), LoggedTransfers(SLOT));
		}
	}
}

TEST_F(LightTest, ModeWriteChangesOnlyTheChannelsTwoBits)
{
	struct Case
	{
		int nChannel;
		ChannelMode nMode;
		UCHAR byBefore;
		UCHAR byAfter;
	} const cases[] = {
		{ 2, 3, 0xFF, 0xFB },
		{ 1, 4, 0x00, 0x22 },
		{ 0, 2, 0x11, 0x00 },
		{ 0, 1, 0xF0, 0xE1 },
		{ 3, 0, 0x80, 0x08 },
		{ 3, 2, 0xFF, 0x77 },
		{ 1, 3, 0x02, 0x20 },
		{ 2, 4, 0x00, 0x44 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " on channel " << c.nChannel << ", register 0x"
		                                << std::hex << int(c.byBefore));
		Preset({ { REG_CH_MODE, c.byBefore } });
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_SetCHMode(BOARD, m_hDevice, c.nChannel, c.nMode));
		EXPECT_EQ((std::vector<Transfer>{ R(REG_CH_MODE, c.byBefore), W(REG_CH_MODE, c.byAfter) }), LoggedTransfers(SLOT));
		EXPECT_EQ(c.byAfter, SimRegister(SLOT, REG_CH_MODE));
	}
}

TEST_F(LightTest, ModeReadDecodesTheChannelsTwoBits)
{
	struct Case
	{
		UCHAR byMode;
		ChannelMode anMode[4];
	} const cases[] = {
		{ 0x53, { 4, 0, 3, 2 } },
		{ 0xAC, { 2, 3, 0, 4 } },
		{ 0x0F, { 0, 0, 0, 0 } }, // modes 0 and 1 are stored alike and read back as 0
		{ 0xF0, { 3, 3, 3, 3 } },
		{ 0x00, { 2, 2, 2, 2 } },
		{ 0xFF, { 4, 4, 4, 4 } },
	};
	for (const Case& c : cases)
	{
		for (int nChannel = 0; nChannel < 4; nChannel++)
		{
			SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << int(c.byMode) << std::dec << ", channel " << nChannel);
			Preset({ { REG_CH_MODE, c.byMode } });
			ChannelMode nMode = UNTOUCHED;
			EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_GetCHMode(BOARD, m_hDevice, nChannel, &nMode));
			EXPECT_EQ(c.anMode[nChannel], nMode);
			EXPECT_EQ(std::vector<Transfer>{ R(REG_CH_MODE, c.byMode) }, LoggedTransfers(SLOT));
		}
	}
}

TEST_F(LightTest, SwitchingOneChannelOnOrToStrobeNeedsItsFirstModeBit)
{
	struct Case
	{
		int nChannel;
		ChannelState nState;
		UCHAR byMode;
		UCHAR byOnOff;
		std::vector<Transfer> writes; // after the reads of the mode and on/off registers
		UCHAR byOnOffAfter;
		UCHAR byStrobeAfter;
	} const cases[] = {
		{ 0, CH_STS_ON, 0x01, 0x00, { W(17, 0x01) }, 0x01, 0xA0 },
		{ 3, CH_STS_ON, 0xFF, 0xF0, { W(17, 0xF8) }, 0xF8, 0xA0 },  // mode 4; bits 4-7 kept as read
		{ 1, CH_STS_ON, 0x02, 0x02, { W(17, 0x02) }, 0x02, 0xA0 },  // already on
		{ 2, CH_STS_ON, 0x40, 0x00, {}, 0x00, 0xA0 },               // mode 3
		{ 2, CH_STS_ON, 0xFB, 0x0B, {}, 0x0B, 0xA0 },               // mode 2, others on
		{ 1, CH_STS_STROBE, 0x02, 0x05, { W(1, 0x02) }, 0x05, 0x02 }, // the channel's bit alone
		{ 3, CH_STS_STROBE, 0x88, 0x00, { W(1, 0x08) }, 0x00, 0x08 },
		{ 1, CH_STS_STROBE, 0x20, 0x05, {}, 0x05, 0xA0 },           // mode 3
		{ 0, CH_STS_STROBE, 0xFE, 0x05, {}, 0x05, 0xA0 },           // mode 2
		{ 2, CH_STS_OFF, 0x00, 0xFF, { W(17, 0xFB) }, 0xFB, 0xA0 },  // off whatever the mode
		{ 3, CH_STS_OFF, 0xFF, 0x08, { W(17, 0x00) }, 0x00, 0xA0 },
		{ 0, -5, 0xFF, 0x0F, { W(17, 0x0E) }, 0x0E, 0xA0 },         // a negative state switches off
		{ 1, INT_MIN, 0x00, 0x02, { W(17, 0x00) }, 0x00, 0xA0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "state " << c.nState << " on channel " << c.nChannel << ", mode 0x"
		                                << std::hex << int(c.byMode) << ", on/off 0x" << int(c.byOnOff));
		Preset({ { REG_CH_MODE, c.byMode }, { REG_CH_ONOFF, c.byOnOff }, { REG_STROBE_SWITCH, 0xA0 } });
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_SetChStsOnOff(BOARD, m_hDevice, c.nChannel, c.nState));
		std::vector<Transfer> expected{ R(REG_CH_MODE, c.byMode), R(REG_CH_ONOFF, c.byOnOff) };
		expected.insert(expected.end(), c.writes.begin(), c.writes.end());
		EXPECT_EQ(expected, LoggedTransfers(SLOT));
		EXPECT_EQ(c.byOnOffAfter, SimRegister(SLOT, REG_CH_ONOFF));
		EXPECT_EQ(c.byStrobeAfter, SimRegister(SLOT, REG_STROBE_SWITCH));
		EXPECT_EQ(c.byMode, SimRegister(SLOT, REG_CH_MODE));
	}
}

TEST_F(LightTest, SwitchingAllChannelsReplacesTheRegisterWithTheFirstModeBits)
{
	struct Case
	{
		ChannelState nState;
		UCHAR byMode;
		std::vector<Transfer> transfers;
		UCHAR byOnOffAfter;
		UCHAR byStrobeAfter;
	} const cases[] = {
		// Channels 0 and 1 were on and go off: the on/off register is not read.
		{ CH_STS_ON, 0x3C, { R(2, 0x3C), W(17, 0x0C) }, 0x0C, 0xA0 },
		{ CH_STS_ON, 0xFF, { R(2, 0xFF), W(17, 0x0F) }, 0x0F, 0xA0 },
		{ CH_STS_ON, 0xF0, { R(2, 0xF0), W(17, 0x00) }, 0x00, 0xA0 },
		{ CH_STS_STROBE, 0xA5, { R(2, 0xA5), W(1, 0x05) }, 0x73, 0x05 },
		{ CH_STS_STROBE, 0x0F, { R(2, 0x0F), W(1, 0x0F) }, 0x73, 0x0F },
		{ CH_STS_OFF, 0xFF, { W(17, 0x00) }, 0x00, 0xA0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "state " << c.nState << ", mode 0x" << std::hex << int(c.byMode));
		Preset({ { REG_CH_MODE, c.byMode }, { REG_CH_ONOFF, 0x73 }, { REG_STROBE_SWITCH, 0xA0 } });
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_AllChStsOnOff(BOARD, m_hDevice, c.nState));
		EXPECT_EQ(c.transfers, LoggedTransfers(SLOT));
		EXPECT_EQ(c.byOnOffAfter, SimRegister(SLOT, REG_CH_ONOFF));
		EXPECT_EQ(c.byStrobeAfter, SimRegister(SLOT, REG_STROBE_SWITCH));
	}
}

TEST_F(LightTest, OnOffRegisterReadsAsAWholeByte)
{
	for (const UCHAR byOnOff : { 0x00, 0x0A, 0x0F, 0xFF })
	{
		SCOPED_TRACE(testing::Message() << "on/off register 0x" << std::hex << int(byOnOff));
		Preset({ { REG_CH_ONOFF, byOnOff } });
		int nStates = UNTOUCHED;
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_AllChStsOnOff(BOARD, m_hDevice, &nStates));
		EXPECT_EQ(int(byOnOff), nStates);
		EXPECT_EQ(std::vector<Transfer>{ R(REG_CH_ONOFF, byOnOff) }, LoggedTransfers(SLOT));
	}
}

TEST_F(LightTest, BadArgumentsAreRefusedBeforeAnyTransfer)
{
	typedef std::function<ResultCode(DeviceHandle, int*)> CallFn;
	std::vector<std::pair<std::string, CallFn>> cases;
	for (const int c : { -1, 4, INT_MIN, INT_MAX })
	{
		const std::string strChannel = " on channel " + std::to_string(c);
		cases.insert(cases.end(), {
			{ "Set_Intensity" + strChannel, [c](DeviceHandle h, int*) { return QX_QVR_Light_Set_Intensity(BOARD, h, c, 10); } },
			{ "Get_Intensity" + strChannel, [c](DeviceHandle h, int* p) { return QX_QVR_Light_Get_Intensity(BOARD, h, c, p); } },
			{ "SetChStsOnOff" + strChannel, [c](DeviceHandle h, int*) { return QX_QVR_Light_SetChStsOnOff(BOARD, h, c, CH_STS_OFF); } },
			{ "SetCHMode" + strChannel, [c](DeviceHandle h, int*) { return QX_QVR_Light_SetCHMode(BOARD, h, c, 4); } },
			{ "GetCHMode" + strChannel, [c](DeviceHandle h, int* p) { return QX_QVR_Light_GetCHMode(BOARD, h, c, p); } },
			{ "Set_TriggerDelay" + strChannel, [c](DeviceHandle h, int*) { return QX_QVR_Light_Set_TriggerDelay(BOARD, h, c, 100); } },
			{ "Get_TriggerDelay" + strChannel, [c](DeviceHandle h, int* p) { return QX_QVR_Light_Get_TriggerDelay(BOARD, h, c, p); } },
			{ "Set_StrobeDuration" + strChannel, [c](DeviceHandle h, int*) { return QX_QVR_Light_Set_StrobeDuration(BOARD, h, c, 100); } },
			{ "Get_StrobeDuration" + strChannel, [c](DeviceHandle h, int* p) { return QX_QVR_Light_Get_StrobeDuration(BOARD, h, c, p); } },
		});
	}
	for (const int n : { -1, INT_MIN })
		cases.push_back({ "Set_Intensity " + std::to_string(n), [n](DeviceHandle h, int*) { return QX_QVR_Light_Set_Intensity(BOARD, h, 2, n); } });
	for (const int n : { -1, 20476, INT_MAX, INT_MIN })
	{
		cases.push_back({ "Set_TriggerDelay " + std::to_string(n), [n](DeviceHandle h, int*) { return QX_QVR_Light_Set_TriggerDelay(BOARD, h, 1, n); } });
		cases.push_back({ "Set_StrobeDuration " + std::to_string(n), [n](DeviceHandle h, int*) { return QX_QVR_Light_Set_StrobeDuration(BOARD, h, 3, n); } });
	}
	for (const int n : { 3, INT_MAX })
		cases.push_back({ "SetChStsOnOff state " + std::to_string(n), [n](DeviceHandle h, int*) { return QX_QVR_Light_SetChStsOnOff(BOARD, h, 0, n); } });
	for (const int n : { 3, -1, INT_MIN })
		cases.push_back({ "Set_AllChStsOnOff state " + std::to_string(n), [n](DeviceHandle h, int*) { return QX_QVR_Light_Set_AllChStsOnOff(BOARD, h, n); } });
	for (int nBad = 0; nBad < 4; nBad++)
	{
		int an[4] = { 1, 2, 3, 4 };
		an[nBad] = -1;
		const std::string strWhich = " negative intensity " + std::to_string(nBad);
		cases.push_back({ "Set_AllIntensity" + strWhich, [an](DeviceHandle h, int*) {
			return QX_QVR_Light_Set_AllIntensity(BOARD, h, an[0], an[1], an[2], an[3]); } });
		cases.push_back({ "Set_Intensity_ChanelSts" + strWhich, [an](DeviceHandle h, int*) {
			return QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, h, CH_STS_ON, an[0], an[1], an[2], an[3]); } });
	}
	for (const int n : { 3, -1 })
		cases.push_back({ "Set_Intensity_ChanelSts state " + std::to_string(n), [n](DeviceHandle h, int*) {
			return QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, h, n, 1, 2, 3, 4); } });
	cases.push_back({ "Set_Intensity_ChanelSts state 3, negative intensity 3", [](DeviceHandle h, int*) {
		return QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, h, 3, 1, 2, 3, -1); } });

	Preset({ { REG_CH_MODE, 0xFF }, { REG_CH_ONOFF, 0x05 } });
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.first);
		int nOut = UNTOUCHED;
		EXPECT_EQ(unsigned(RC_BAD_ARGUMENT), c.second(m_hDevice, &nOut));
		EXPECT_EQ(UNTOUCHED, nOut);
		EXPECT_TRUE(LoggedTransfers(SLOT).empty());
		CH367Sim_ClearLog();
	}
}

TEST_F(LightTest, BadModeIsFoundOnlyAfterTheModeRegisterIsRead)
{
	for (const ChannelMode nMode : { 5, -1, INT_MAX, INT_MIN })
	{
		SCOPED_TRACE(testing::Message() << "mode " << nMode);
		Preset({ { REG_CH_MODE, 0x5A } });
		EXPECT_EQ(unsigned(RC_BAD_ARGUMENT), QX_QVR_Light_SetCHMode(BOARD, m_hDevice, 1, nMode));
		EXPECT_EQ(std::vector<Transfer>{ R(REG_CH_MODE, 0x5A) }, LoggedTransfers(SLOT));

		CH367Sim_ClearLog();
		CH367Sim_FailTransfer(1);
		EXPECT_EQ(unsigned(RC_IO_FAILED), QX_QVR_Light_SetCHMode(BOARD, m_hDevice, 1, nMode));
		CH367Sim_FailTransfer(0);
		EXPECT_EQ(std::vector<Transfer>{ RFail(REG_CH_MODE) }, LoggedTransfers(SLOT));
		EXPECT_EQ(0x5A, SimRegister(SLOT, REG_CH_MODE));
	}
}

TEST_F(LightTest, FailedTransferEndsTheOperationAndKeepsEarlierWrites)
{
	enum OutKind
	{
		NO_OUT,
		KEPT_ON_FAILURE,
		ZERO_ON_FAILURE,
	};
	struct Operation
	{
		const char* pszCall;
		Registers preset;
		std::function<ResultCode(DeviceHandle, int*)> call;
		std::vector<Transfer> transfers; // when every one succeeds
		OutKind out;
		int nOut; // when every transfer succeeds
	};
	const Operation operations[] = {
		{ "Set_Intensity(2, 300)", { { 36, 0x11 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_Intensity(BOARD, h, 2, 300); },
		  { W(36, 44) }, NO_OUT, 0 },
		{ "Get_Intensity(1)", { { 20, 0xC8 } },
		  [](DeviceHandle h, int* p) { return QX_QVR_Light_Get_Intensity(BOARD, h, 1, p); },
		  { R(20, 0xC8) }, KEPT_ON_FAILURE, 200 },
		{ "SetChStsOnOff(1, on)", { { 2, 0x02 }, { 17, 0x04 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_SetChStsOnOff(BOARD, h, 1, CH_STS_ON); },
		  { R(2, 0x02), R(17, 0x04), W(17, 0x06) }, NO_OUT, 0 },
		{ "SetChStsOnOff(3, strobe)", { { 2, 0x08 }, { 17, 0x01 }, { 1, 0x00 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_SetChStsOnOff(BOARD, h, 3, CH_STS_STROBE); },
		  { R(2, 0x08), R(17, 0x01), W(1, 0x08) }, NO_OUT, 0 },
		{ "SetChStsOnOff(0, off)", { { 2, 0x00 }, { 17, 0x0F } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_SetChStsOnOff(BOARD, h, 0, CH_STS_OFF); },
		  { R(2, 0x00), R(17, 0x0F), W(17, 0x0E) }, NO_OUT, 0 },
		{ "SetCHMode(3, 4)", { { 2, 0x07 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_SetCHMode(BOARD, h, 3, 4); },
		  { R(2, 0x07), W(2, 0x8F) }, NO_OUT, 0 },
		{ "GetCHMode(2)", { { 2, 0x44 } },
		  [](DeviceHandle h, int* p) { return QX_QVR_Light_GetCHMode(BOARD, h, 2, p); },
		  { R(2, 0x44) }, KEPT_ON_FAILURE, 4 },
		// A failed high write leaves the new low byte beside the old high nibble.
		{ "Set_TriggerDelay(1, 1284)", { { 22, 0x33 }, { 23, 0x0A } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_TriggerDelay(BOARD, h, 1, 1284); },
		  { W(22, 0x00), W(23, 0x01) }, NO_OUT, 0 },
		{ "Get_TriggerDelay(3)", { { 54, 0x10 }, { 55, 0xF3 } },
		  [](DeviceHandle h, int* p) { return QX_QVR_Light_Get_TriggerDelay(BOARD, h, 3, p); },
		  { R(54, 0x10), R(55, 0xF3) }, KEPT_ON_FAILURE, 3920 },
		{ "Set_StrobeDuration(0, 20475)", { { 8, 0x12 }, { 9, 0x03 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_StrobeDuration(BOARD, h, 0, 20475); },
		  { W(8, 0xFF), W(9, 0x0F) }, NO_OUT, 0 },
		{ "Get_StrobeDuration(2)", { { 40, 0x34 }, { 41, 0x02 } },
		  [](DeviceHandle h, int* p) { return QX_QVR_Light_Get_StrobeDuration(BOARD, h, 2, p); },
		  { R(40, 0x34), R(41, 0x02) }, KEPT_ON_FAILURE, 2820 },
		{ "Set_AllIntensity(10, 20, 30, 40)", { { 4, 1 }, { 20, 2 }, { 36, 3 }, { 52, 4 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_AllIntensity(BOARD, h, 10, 20, 30, 40); },
		  { W(4, 10), W(20, 20), W(36, 30), W(52, 40) }, NO_OUT, 0 },
		{ "Set_AllChStsOnOff(on)", { { 2, 0x3C }, { 17, 0x03 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_AllChStsOnOff(BOARD, h, CH_STS_ON); },
		  { R(2, 0x3C), W(17, 0x0C) }, NO_OUT, 0 },
		{ "Set_AllChStsOnOff(strobe)", { { 2, 0xA5 }, { 1, 0x00 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_AllChStsOnOff(BOARD, h, CH_STS_STROBE); },
		  { R(2, 0xA5), W(1, 0x05) }, NO_OUT, 0 },
		{ "Set_AllChStsOnOff(off)", { { 17, 0x0F } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_AllChStsOnOff(BOARD, h, CH_STS_OFF); },
		  { W(17, 0x00) }, NO_OUT, 0 },
		{ "Get_AllChStsOnOff", { { 17, 0x0B } },
		  [](DeviceHandle h, int* p) { return QX_QVR_Light_Get_AllChStsOnOff(BOARD, h, p); },
		  { R(17, 0x0B) }, ZERO_ON_FAILURE, 0x0B },
		// A failed brightness write leaves the switch state as it was.
		{ "Set_Intensity_ChanelSts(strobe, 1, 2, 3, 4)", { { 4, 9 }, { 20, 9 }, { 36, 9 }, { 52, 9 }, { 1, 0x00 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, h, CH_STS_STROBE, 1, 2, 3, 4); },
		  { W(4, 1), W(20, 2), W(36, 3), W(52, 4), W(1, 0x0F) }, NO_OUT, 0 },
		{ "Set_Intensity_ChanelSts(on, 5, 6, 7, 8)", { { 4, 9 }, { 20, 9 }, { 36, 9 }, { 52, 9 }, { 17, 0x00 } },
		  [](DeviceHandle h, int*) { return QX_QVR_Light_Set_Intensity_ChanelSts(BOARD, h, CH_STS_ON, 5, 6, 7, 8); },
		  { W(4, 5), W(20, 6), W(36, 7), W(52, 8), W(17, 0x0F) }, NO_OUT, 0 },
	};
	for (const Operation& op : operations)
	{
		SCOPED_TRACE(op.pszCall);
		const std::map<ULONG, UCHAR> before = RegistersBefore(op.transfers, op.preset);
		const Registers preset(before.begin(), before.end());

		Preset(preset);
		int nOut = UNTOUCHED;
		ASSERT_EQ(unsigned(RC_OK), op.call(m_hDevice, &nOut));
		ASSERT_EQ(op.transfers, LoggedTransfers(SLOT));
		if (op.out != NO_OUT)
		{
			EXPECT_EQ(op.nOut, nOut);
		}

		for (size_t k = 1; k <= op.transfers.size(); k++)
		{
			SCOPED_TRACE(testing::Message() << "transfer " << k << " fails");
			Preset(preset);
			CH367Sim_FailTransfer(ULONG(k));
			nOut = UNTOUCHED;
			EXPECT_EQ(unsigned(RC_IO_FAILED), op.call(m_hDevice, &nOut));
			CH367Sim_FailTransfer(0);

			ExpectStoppedAt(SLOT, op.transfers, k, before);
			if (op.out == KEPT_ON_FAILURE)
			{
				EXPECT_EQ(UNTOUCHED, nOut);
			}
			else if (op.out == ZERO_ON_FAILURE)
			{
				EXPECT_EQ(0, nOut);
			}
		}
	}
}

namespace {

// What the default set-up transfers when its transfer nFail (counted from 1;
// 0: none) fails, with byMode in the mode register before. A failed transfer
// ends the one call that made it, and the set-up goes on with the next call.
std::vector<Transfer> SlaveInitTransfers(UCHAR byMode, size_t nFail)
{
	std::vector<Transfer> log;
	auto transfer = [&](const Transfer& t) {
		const bool bFails = log.size() + 1 == nFail;
		log.push_back(bFails ? Failed(t) : t);
		return !bFails;
	};
	transfer(W(REG_CH_ONOFF, 0x00));
	for (int nChannel = 0; nChannel < 4; nChannel++)
	{
		if (transfer(R(REG_CH_MODE, byMode)))
		{
			const UCHAR byNew = UCHAR((byMode | (1 << nChannel)) & ~(0x10 << nChannel));
			if (transfer(W(REG_CH_MODE, byNew)))
				byMode = byNew;
		}
		if (transfer(W(DelayLowRegister(nChannel), 2)))
			transfer(W(DelayLowRegister(nChannel) + 1, 0));
		if (transfer(W(DurationLowRegister(nChannel), 20)))
			transfer(W(DurationLowRegister(nChannel) + 1, 0));
		transfer(W(IntensityRegister(nChannel), 50));
	}
	return log;
}

// Registers that the default set-up writes, with values unlike its own.
const Registers s_aBeforeSlaveInit = {
	{ 2, 0xF0 }, { 17, 0x0F },
	{ 4, 0x99 }, { 6, 0x99 }, { 7, 0x09 }, { 8, 0x99 }, { 9, 0x09 },
	{ 20, 0x99 }, { 22, 0x99 }, { 23, 0x09 }, { 24, 0x99 }, { 25, 0x09 },
	{ 36, 0x99 }, { 38, 0x99 }, { 39, 0x09 }, { 40, 0x99 }, { 41, 0x09 },
	{ 52, 0x99 }, { 54, 0x99 }, { 55, 0x09 }, { 56, 0x99 }, { 57, 0x09 },
};

} // namespace

TEST_F(LightTest, SlaveInitSetsEveryChannelToItsDefaults)
{
	Preset(s_aBeforeSlaveInit);
	CH367Sim_SetRegister(SLOT, REG_STROBE_SWITCH, 0x0A);
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Slave_Init(BOARD, m_hDevice));
	EXPECT_EQ((std::vector<Transfer>{
		W(17, 0x00),
		R(2, 0xF0), W(2, 0xE1), W(6, 2), W(7, 0), W(8, 20), W(9, 0), W(4, 50),
		R(2, 0xE1), W(2, 0xC3), W(22, 2), W(23, 0), W(24, 20), W(25, 0), W(20, 50),
		R(2, 0xC3), W(2, 0x87), W(38, 2), W(39, 0), W(40, 20), W(41, 0), W(36, 50),
		R(2, 0x87), W(2, 0x0F), W(54, 2), W(55, 0), W(56, 20), W(57, 0), W(52, 50),
	}), LoggedTransfers(SLOT));
	EXPECT_EQ(0x0F, SimRegister(SLOT, REG_CH_MODE));
	EXPECT_EQ(0x00, SimRegister(SLOT, REG_CH_ONOFF));
	EXPECT_EQ(0x0A, SimRegister(SLOT, REG_STROBE_SWITCH)) << "no channel is switched to its strobe";
	for (int nChannel = 0; nChannel < 4; nChannel++)
	{
		SCOPED_TRACE(testing::Message() << "channel " << nChannel);
		int nMode = UNTOUCHED, nDelay = UNTOUCHED, nDuration = UNTOUCHED, nIntensity = UNTOUCHED;
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_GetCHMode(BOARD, m_hDevice, nChannel, &nMode));
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_TriggerDelay(BOARD, m_hDevice, nChannel, &nDelay));
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_StrobeDuration(BOARD, m_hDevice, nChannel, &nDuration));
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_Intensity(BOARD, m_hDevice, nChannel, &nIntensity));
		EXPECT_EQ(0, nMode);
		EXPECT_EQ(10, nDelay);
		EXPECT_EQ(100, nDuration);
		EXPECT_EQ(50, nIntensity);
	}
}

TEST_F(LightTest, SlaveInitGoesOnPastEachFailedTransfer)
{
	const size_t nTransfers = SlaveInitTransfers(0xF0, 0).size();
	ASSERT_EQ(29u, nTransfers);
	for (size_t k = 1; k <= nTransfers; k++)
	{
		SCOPED_TRACE(testing::Message() << "transfer " << k << " fails");
		Preset(s_aBeforeSlaveInit);
		CH367Sim_FailTransfer(ULONG(k));
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Slave_Init(BOARD, m_hDevice));
		CH367Sim_FailTransfer(0);
		const std::vector<Transfer> expected = SlaveInitTransfers(0xF0, k);
		EXPECT_EQ(expected, LoggedTransfers(SLOT));

		std::map<ULONG, UCHAR> after(s_aBeforeSlaveInit.begin(), s_aBeforeSlaveInit.end());
		for (const Transfer& t : expected)
		{
			if (t.cOp == 'W' && t.bOk)
				after[t.nReg] = t.byValue;
		}
		for (const auto& reg : after)
			EXPECT_EQ(reg.second, SimRegister(SLOT, reg.first)) << "register " << reg.first;
	}
}

TEST_F(LightTest, SlaveInitMakesAll17CallsOnACardWhoseTransfersAllFail)
{
	for (ULONG nReg = 0; nReg < CH367SIM_WINDOW; nReg++)
		CH367Sim_FailRegister(SLOT, nReg, TRUE, TRUE);
	CH367Sim_ClearLog();
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Slave_Init(BOARD, m_hDevice));
	// Each call makes its first transfer and stops there.
	EXPECT_EQ((std::vector<Transfer>{
		WFail(17, 0x00),
		RFail(2), WFail(6, 2), WFail(8, 20), WFail(4, 50),
		RFail(2), WFail(22, 2), WFail(24, 20), WFail(20, 50),
		RFail(2), WFail(38, 2), WFail(40, 20), WFail(36, 50),
		RFail(2), WFail(54, 2), WFail(56, 20), WFail(52, 50),
	}), LoggedTransfers(SLOT));
}
