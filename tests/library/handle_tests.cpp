// Handles: their numbering, the check that every export makes before anything
// else, the board type that no export interprets, and the reserved functions.
#include "CardFixture.h"

#include <stdint.h>
#include <string.h>

namespace {

// Storage that an export may write through, preset to a pattern.
struct Outs
{
	int an[4];
	unsigned short aw[2];
	unsigned int dw;
	unsigned long aul[3];
	unsigned char abyRaw[56];

	Outs() { memset(this, 0xAB, sizeof(*this)); }
	bool Untouched() const
	{
		const Outs fresh;
		return memcmp(this, &fresh, sizeof(*this)) == 0;
	}
};

struct ExportCall
{
	const char* pszName;
	unsigned long long (*call)(BoardType nBoardType, DeviceHandle hDevice, Outs& o);
	int nReserved; // for a reserved function the constant it gives an accepted handle; -1 otherwise
};

#define EXPORT(name, reserved, ...) \
	{ #name, [](BoardType t, DeviceHandle h, Outs& o) -> unsigned long long { (void)o; return name(t, h, ##__VA_ARGS__); }, reserved }

// Every export that takes the board type, with in-range arguments. The reserved
// functions get pointers into the storage, to show that they write nothing.
const ExportCall s_aExports[] = {
	EXPORT(QX_QVR_Module_ConnectSts, -1),
	EXPORT(QX_QVR_Light_Slave_Init, -1),
	EXPORT(QX_QVR_Light_Set_Intensity, -1, 0, 10),
	EXPORT(QX_QVR_Light_Get_Intensity, -1, 1, &o.an[0]),
	EXPORT(QX_QVR_Light_SetChStsOnOff, -1, 2, CH_STS_ON),
	EXPORT(QX_QVR_Light_SetCHMode, -1, 3, 4),
	EXPORT(QX_QVR_Light_GetCHMode, -1, 0, &o.an[1]),
	EXPORT(QX_QVR_Light_Set_TriggerDelay, -1, 1, 100),
	EXPORT(QX_QVR_Light_Get_TriggerDelay, -1, 2, &o.an[2]),
	EXPORT(QX_QVR_Light_Set_StrobeDuration, -1, 3, 200),
	EXPORT(QX_QVR_Light_Get_StrobeDuration, -1, 0, &o.an[3]),
	EXPORT(QX_QVR_Light_Set_AllIntensity, -1, 1, 2, 3, 4),
	EXPORT(QX_QVR_Light_Set_AllChStsOnOff, -1, CH_STS_OFF),
	EXPORT(QX_QVR_Light_Get_AllChStsOnOff, -1, &o.an[0]),
	EXPORT(QX_QVR_Light_Set_Intensity_ChanelSts, -1, CH_STS_ON, 1, 2, 3, 4),
	EXPORT(QX_QVR_DI_ReadPort, -1, 3, &o.aw[0]),
	EXPORT(QX_QVR_DI_ReadLine_dW, -1, &o.dw),
	EXPORT(QX_QVR_DI_SetFilter, -1, 20),
	EXPORT(QX_QVR_DI_GetFilter, -1, &o.aw[1]),
	EXPORT(QX_QVR_DO_WritePort, -1, 9, 1),
	EXPORT(QX_QVR_DO_ReadBackPort, -1, 9, &o.aw[0]),
	EXPORT(QX_QVR_DO_WriteLine_dW, -1, 0x1234),
	EXPORT(QX_QVR_DO_ReadBackLine_dW, -1, &o.dw),
	EXPORT(QX_QVR_Module_Get_ManuInfo, 0, o.abyRaw, o.abyRaw + 8, o.abyRaw + 16, o.abyRaw + 24, o.abyRaw + 32, o.abyRaw + 40, o.abyRaw + 48),
	EXPORT(QX_QVR_Module_Get_CurrentVer, 0, o.abyRaw, o.abyRaw + 8, o.abyRaw + 16),
	EXPORT(QX_QVR_Module_Get_CardInfo, 0, o.abyRaw, o.abyRaw + 8, o.abyRaw + 16),
	EXPORT(QX_QVR_LoadLightParam, 1, o.abyRaw),
	EXPORT(QX_QVR_SaveLightParam, 1, o.abyRaw),
	EXPORT(QX_QVR_Light_SelChn, 0, 1),
	EXPORT(QX_QVR_Light_GetTrigInStatus, 0, o.abyRaw),
	EXPORT(QX_QVR_Light_GetTrigCount, 0, 1, o.abyRaw),
	EXPORT(QX_QVR_Light_SetTrigSteps, 0, 1, 2),
	EXPORT(QX_QVR_Light_GetTrigSteps, 0, 1, o.abyRaw),
	EXPORT(QX_QVR_Light_SetTrigStepIntensity, 0, 1, 2, 3),
	EXPORT(QX_QVR_Light_GetTrigStepIntensity, 0, 1, 2, o.abyRaw),
	EXPORT(QX_QVR_Light_Set_CurrentOut, 0, 1, 2),
	EXPORT(QX_QVR_Light_Get_CurrentOut, 0, 1, o.abyRaw),
	EXPORT(QX_QVR_Light_Set_AllCurrentOut, 0, 1, 2, 3, 4),
	EXPORT(QX_QVR_Light_Set_CurrentOut_ChanelSts, 0, 1, 2, 3, 4, 5),
	EXPORT(QX_QVR_Light_Set_OutPutType, 0, 1),
	EXPORT(QX_QVR_Light_Get_OutPutType, 0, o.abyRaw),
	EXPORT(QX_QVR_DO_CFG_DOutMode, 0, 1, 2, 3, 4),
	EXPORT(QX_QVR_DO_Get_DOutMode, 0, 1, &o.aul[0], &o.aul[1], &o.aul[2]),
	EXPORT(QX_QVR_DI_CFG_DinMode, 0, 1, 2),
	EXPORT(QX_QVR_DI_Get_DinCount, 0, 1, &o.aul[0], &o.aul[1]),
};

using HandleTest = CardTest;

} // namespace

TEST_F(HandleTest, NumbersAscendAndAreNeverIssuedAgain)
{
	const DeviceHandle hFirst = OpenCard(0);
	const DeviceHandle hSecond = OpenCard(1);
	EXPECT_EQ(hFirst + 1, hSecond);

	EXPECT_EQ(1, QX_QVR_DeviceClose(hFirst));
	EXPECT_EQ(1, QX_QVR_Module_ConnectSts(1, hSecond)) << "the other handle stays usable";
	const DeviceHandle hThird = OpenCard(2);
	EXPECT_EQ(hFirst + 2, hThird) << "a closed number is not issued again";

	QX_QVR_DeviceClose(hSecond);
	QX_QVR_DeviceClose(hThird);
	EXPECT_EQ(hFirst + 3, OpenCard(0)) << "numbering goes on after every handle was closed";
}

TEST_F(HandleTest, TheSameCardCanBeOpenedUnderTwoHandles)
{
	const DeviceHandle hFirst = OpenCard(3);
	const DeviceHandle hSecond = OpenCard(3);
	EXPECT_NE(hFirst, hSecond);
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_Intensity(1, hSecond, 2, 99));
	int nIntensity = 0;
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_Intensity(1, hFirst, 2, &nIntensity));
	EXPECT_EQ(99, nIntensity);
}

TEST_F(HandleTest, RefusedHandlesGiveZeroAndTouchNothing)
{
	const DeviceHandle hOpen = OpenCard(0);
	const DeviceHandle hClosed = OpenCard(1);
	QX_QVR_DeviceClose(hClosed);
	CH367Sim_ClearLog();

	const DeviceHandle ahRefused[] = { 0, -1, INT64_MIN, 999, hOpen + 5000, hClosed,
	                                   hOpen + (DeviceHandle(1) << 32) }; // all 64 bits count
	for (DeviceHandle hDevice : ahRefused)
	{
		for (const ExportCall& e : s_aExports)
		{
			Outs outs;
			EXPECT_EQ(0u, e.call(1, hDevice, outs)) << e.pszName << " with handle " << hDevice;
			EXPECT_TRUE(outs.Untouched()) << e.pszName << " with handle " << hDevice;
		}
		EXPECT_EQ(0, QX_QVR_DeviceClose(hDevice)) << "handle " << hDevice;
	}
	EXPECT_TRUE(LoggedCalls().empty()) << "no refused handle reaches a card";
	EXPECT_EQ(1, QX_QVR_Module_ConnectSts(1, hOpen));
}

TEST_F(HandleTest, GetterWithHandleZeroLeavesTheCallersValue)
{
	int nIntensity = 77;
	EXPECT_EQ(0u, QX_QVR_Light_Get_Intensity(1, 0, 0, &nIntensity));
	EXPECT_EQ(77, nIntensity);
}

TEST_F(HandleTest, ClosedHandleIsRefusedByEveryExport)
{
	const DeviceHandle hDevice = OpenCard(0);
	ASSERT_EQ(1, QX_QVR_DeviceClose(hDevice));
	CH367Sim_ClearLog();
	EXPECT_EQ(0, QX_QVR_DeviceClose(hDevice));
	EXPECT_EQ(0, QX_QVR_Module_ConnectSts(1, hDevice));
	EXPECT_EQ(0u, QX_QVR_Light_Set_Intensity(1, hDevice, 0, 5));
	EXPECT_TRUE(LoggedCalls().empty());
}

TEST_F(HandleTest, ReservedFunctionsGiveTheirConstantAndTouchNothing)
{
	const DeviceHandle hDevice = OpenCard(0);
	int nReserved = 0;
	for (const ExportCall& e : s_aExports)
	{
		if (e.nReserved < 0)
			continue;
		nReserved++;
		Outs outs;
		EXPECT_EQ(unsigned(e.nReserved), e.call(1, hDevice, outs)) << e.pszName;
		EXPECT_TRUE(outs.Untouched()) << e.pszName;
	}
	EXPECT_EQ(22, nReserved);
	EXPECT_TRUE(LoggedCalls().empty()) << "the reserved functions make no transfer";
}

TEST_F(HandleTest, ConnectionStatusMakesNoTransfer)
{
	const DeviceHandle hDevice = OpenCard(0);
	CH367Sim_RemoveCard(0); // the card stops answering
	EXPECT_EQ(1, QX_QVR_Module_ConnectSts(1, hDevice));
	EXPECT_EQ(unsigned(RC_IO_FAILED), QX_QVR_Light_Set_Intensity(1, hDevice, 0, 1));
	EXPECT_EQ(1, QX_QVR_DeviceClose(hDevice));
	EXPECT_EQ(0, QX_QVR_Module_ConnectSts(1, hDevice));
}

TEST_F(HandleTest, BoardTypeMakesNoDifference)
{
	struct Run
	{
		std::vector<unsigned long long> results;
		std::vector<Transfer> transfers;
		std::vector<unsigned char> registers;
	};
	auto run = [&](BoardType nBoardType) {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 1);
		CH367Sim_SetRegister(0, 2, 0x35);
		CH367Sim_SetInputs(0, 0xBEEF);
		const DeviceHandle hDevice = OpenCard(0);
		Run r;
		for (const ExportCall& e : s_aExports)
		{
			Outs outs;
			r.results.push_back(e.call(nBoardType, hDevice, outs));
			r.registers.insert(r.registers.end(), outs.abyRaw, outs.abyRaw + 4);
			r.results.push_back(unsigned(outs.an[0]) ^ outs.aw[0] ^ outs.dw);
		}
		r.transfers = LoggedTransfers(0);
		for (ULONG nReg = 0; nReg < 256; nReg++)
			r.registers.push_back(SimRegister(0, nReg));
		QX_QVR_DeviceClose(hDevice);
		return r;
	};
	const Run reference = run(1);
	EXPECT_FALSE(reference.transfers.empty());
	for (BoardType nBoardType : { 0, 255, 256, -1 })
	{
		const Run other = run(nBoardType);
		EXPECT_EQ(reference.results, other.results) << "board type " << nBoardType;
		EXPECT_EQ(reference.transfers, other.transfers) << "board type " << nBoardType;
		EXPECT_EQ(reference.registers, other.registers) << "board type " << nBoardType;
	}
}
