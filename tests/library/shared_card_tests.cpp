// One card under several handles: the handles share the card's bridge, which is
// named by the card's index, so whatever closes the bridge for one handle closes
// it for all of them.
#include "CardFixture.h"

#include "MessageBoxCatcher.h"

#include <ostream>
#include <string>

namespace {

const ULONG SLOT = 4;

struct BridgeCloser
{
	const char* pszName;
	// What it does, given the first of two handles open on the card in SLOT.
	void (*pfnClose)(DeviceHandle hFirst);
};

void PrintTo(const BridgeCloser& c, std::ostream* pOut)
{
	*pOut << c.pszName;
}

const BridgeCloser s_aClosers[] = {
	{ "OtherHandleClosed",
	  [](DeviceHandle hFirst) { EXPECT_EQ(1, QX_QVR_DeviceClose(hFirst)); } },
	{ "FailedOpenAtTheBridgeCheck",
	  [](DeviceHandle) {
		  CH367Sim_SetConfigByte(SLOT, 0x32);
		  BoardType nBoardType = 0;
		  EXPECT_EQ(0, QX_QVR_DeviceOpen(int(SLOT), &nBoardType));
	  } },
	{ "FailedOpenAtTheBaseFetch",
	  [](DeviceHandle) {
		  CH367Sim_FailBaseFetch(SLOT, TRUE);
		  MessageBoxCatcher catcher;
		  BoardType nBoardType = 0;
		  EXPECT_EQ(0, QX_QVR_DeviceOpen(int(SLOT), &nBoardType));
		  EXPECT_EQ(1u, catcher.Boxes().size());
	  } },
};

class SharedCardTest : public CardTest, public testing::WithParamInterface<BridgeCloser>
{
};

} // namespace

TEST_P(SharedCardTest, OtherHandlesStayConnectedButEveryTransferFails)
{
	const DeviceHandle hFirst = OpenCard(SLOT);
	const DeviceHandle hOther = OpenCard(SLOT);
	ASSERT_NE(0, hFirst);
	ASSERT_NE(0, hOther);
	ASSERT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_Intensity(1, hOther, 0, 10)) << "both handles work the card";

	GetParam().pfnClose(hFirst);
	CH367Sim_ClearFaults();
	CH367Sim_ClearLog();

	EXPECT_FALSE(CH367Sim_IsOpen(SLOT));
	EXPECT_EQ(1, QX_QVR_Module_ConnectSts(1, hOther));
	int nIntensity = -1;
	EXPECT_EQ(unsigned(RC_IO_FAILED), QX_QVR_Light_Set_Intensity(1, hOther, 0, 20));
	EXPECT_EQ(unsigned(RC_IO_FAILED), QX_QVR_Light_Get_Intensity(1, hOther, 0, &nIntensity));
	EXPECT_EQ(-1, nIntensity);
	EXPECT_EQ((std::vector<Transfer>{ WFail(4, 20), RFail(4) }), LoggedTransfers(SLOT));
}

INSTANTIATE_TEST_SUITE_P(BridgeClosedBy, SharedCardTest, testing::ValuesIn(s_aClosers),
                         [](const testing::TestParamInfo<BridgeCloser>& info) { return std::string(info.param.pszName); });
