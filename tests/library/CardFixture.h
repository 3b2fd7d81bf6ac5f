// CardFixture.h - simulated cards for tests of the library through its exports.
#pragma once

#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "SimLog.h"

// Card registers that the tests name.
const ULONG REG_BOARD_TYPE = 3;
const ULONG REG_SETUP = 250;

// Every test starts with no card in any slot and closes what it opened.
class CardTest : public testing::Test
{
protected:
	void SetUp() override { CH367Sim_Reset(); }

	void TearDown() override
	{
		for (DeviceHandle hDevice : m_handles)
			QX_QVR_DeviceClose(hDevice);
		CH367Sim_Reset();
	}

	// Opens the card in nSlot, adding it first when the slot is empty; the log is
	// cleared afterwards, so that it holds only what the test does next.
	DeviceHandle OpenCard(ULONG nSlot, UCHAR byBoardType = 1)
	{
		if (CH367Sim_GetIoBase(nSlot) == 0)
			CH367Sim_AddCard(nSlot, 0x31, byBoardType);
		BoardType nBoardType = -1;
		const DeviceHandle hDevice = Keep(QX_QVR_DeviceOpen(int(nSlot), &nBoardType));
		EXPECT_NE(0, hDevice) << "card " << nSlot << " does not open";
		CH367Sim_ClearLog();
		return hDevice;
	}

	// Closes hDevice at the end of the test.
	DeviceHandle Keep(DeviceHandle hDevice)
	{
		if (hDevice != 0)
			m_handles.push_back(hDevice);
		return hDevice;
	}

	std::vector<DeviceHandle> m_handles;
};

// Register values to preset: {register, value}.
typedef std::vector<std::pair<ULONG, UCHAR>> Registers;

// One card, open in nSlot for the whole test.
template<ULONG nSlot>
class OneCardTest : public CardTest
{
protected:
	void SetUp() override
	{
		CardTest::SetUp();
		m_hDevice = OpenCard(nSlot);
		ASSERT_NE(0, m_hDevice);
	}

	// Sets registers of the card (the inputs too) and empties the log, so that it
	// holds only what the test does next.
	static void Preset(const Registers& registers)
	{
		for (const auto& reg : registers)
			CH367Sim_SetRegister(nSlot, reg.first, reg.second);
		CH367Sim_ClearLog();
	}

	DeviceHandle m_hDevice = 0;
};

// Every register that the transfers touch, as the card holds it before the call:
// the preset values, and 0 for the others.
inline std::map<ULONG, UCHAR> RegistersBefore(const std::vector<Transfer>& transfers, const Registers& preset)
{
	std::map<ULONG, UCHAR> before;
	for (const Transfer& t : transfers)
		before[t.nReg] = 0;
	for (const auto& reg : preset)
		before[reg.first] = reg.second;
	return before;
}

// After transfer k (counted from 1) of a call's transfers failed: the log of the
// card in nSlot ends with that failed transfer, and the card holds the writes
// made before it over the registers as they were before the call.
inline void ExpectStoppedAt(ULONG nSlot, const std::vector<Transfer>& transfers, size_t k,
                            const std::map<ULONG, UCHAR>& before)
{
	std::vector<Transfer> expected(transfers.begin(), transfers.begin() + (k - 1));
	expected.push_back(Failed(transfers[k - 1]));
	EXPECT_EQ(expected, LoggedTransfers(nSlot)) << "nothing follows the failed transfer";

	std::map<ULONG, UCHAR> after = before;
	for (size_t i = 0; i + 1 < k; i++)
	{
		if (transfers[i].cOp == 'W')
			after[transfers[i].nReg] = transfers[i].byValue;
	}
	for (const auto& reg : after)
		EXPECT_EQ(reg.second, SimRegister(nSlot, reg.first)) << "register " << reg.first;
}
