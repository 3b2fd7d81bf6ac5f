// QVRBenchmark.cpp - what the card access library adds to a bridge transfer.
//
// Times one bridge transfer on the simulated card alone, then representative
// exports, and prints the library's own overhead per export: the export's time
// minus the time of the same bridge transfers made directly, with 1, 16 and 256
// handles open. Each figure is the best of several rounds of many calls, in
// nanoseconds per call.
#include <QVRDeviceApi.h>
#include <CH367DLL64.h>
#include <CH367Sim.h>

#include <stdio.h>

#include <algorithm>
#include <vector>

namespace {

const int ROUNDS = 15;
const int CALLS_PER_ROUND = 400000;
const double OVERHEAD_GOAL_NS = 20.0;

// The call is inlined into the timing loop: what is timed is the call into the DLL.
template<typename Call>
double NanosecondsPerCall(Call call)
{
	LARGE_INTEGER frequency, start, end;
	::QueryPerformanceFrequency(&frequency);
	double best = 1e30;
	for (int nRound = 0; nRound < ROUNDS; nRound++)
	{
		::QueryPerformanceCounter(&start);
		for (int i = 0; i < CALLS_PER_ROUND; i++)
			call();
		::QueryPerformanceCounter(&end);
		const double ns = double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / CALLS_PER_ROUND;
		best = std::min(best, ns);
	}
	return best;
}

int s_nIntensity;
ULONG_PTR s_ulBase; // the card's I/O base

// Each export, and the bridge transfers it makes, made directly.
ResultCode GetIntensity(BoardType t, DeviceHandle h)
{
	return QX_QVR_Light_Get_Intensity(t, h, 1, &s_nIntensity);
}

void GetIntensityTransfers()
{
	UCHAR byValue;
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 20), &byValue);
}

ResultCode SwitchOn(BoardType t, DeviceHandle h)
{
	return QX_QVR_Light_SetChStsOnOff(t, h, 2, CH_STS_ON);
}

void SwitchOnTransfers()
{
	UCHAR byMode, byOnOff;
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 2), &byMode);
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 17), &byOnOff);
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 17), UCHAR(byOnOff | 0x04));
}

ResultCode WriteOutputs(BoardType t, DeviceHandle h)
{
	return QX_QVR_DO_WriteLine_dW(t, h, 0xA55A);
}

void WriteOutputsTransfers()
{
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 68), 0x5A);
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 69), 0xA5);
}

struct Export
{
	const char* pszName;
	ResultCode (*call)(BoardType, DeviceHandle);
	double (*time)(BoardType, DeviceHandle);
	double (*timeTransfers)();
};

template<ResultCode (*Fn)(BoardType, DeviceHandle)>
double TimeExport(BoardType nBoardType, DeviceHandle hDevice)
{
	return NanosecondsPerCall([=] { Fn(nBoardType, hDevice); });
}

template<void (*Fn)()>
double TimeTransfers()
{
	return NanosecondsPerCall([] { Fn(); });
}

} // namespace

int main()
{
	CH367Sim_Reset();
	CH367Sim_AddCard(0, 0x31, 1);
	CH367Sim_SetRegister(0, 2, 0x0F); // every channel may be switched on

	BoardType nBoardType = 0;
	std::vector<DeviceHandle> handles;
	handles.push_back(QX_QVR_DeviceOpen(0, &nBoardType));
	if (handles[0] == 0)
	{
		fprintf(stderr, "the simulated card does not open\n");
		return 1;
	}

	// One core, high priority: fewer interruptions of the timing loops.
	::SetThreadAffinityMask(::GetCurrentThread(), 1);
	::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);

	s_ulBase = CH367Sim_GetIoBase(0);
	const PVOID pRegister = reinterpret_cast<PVOID>(s_ulBase + 4);
	volatile UCHAR bySink = 0;
	const double dRead = NanosecondsPerCall([&] {
		UCHAR byValue = 0;
		CH367mReadIoByte(0, pRegister, &byValue);
		bySink = byValue;
	});
	const double dWrite = NanosecondsPerCall([&] { CH367mWriteIoByte(0, pRegister, 0x5A); });

	const Export exports[] = {
		{ "QX_QVR_Light_Get_Intensity", GetIntensity, TimeExport<GetIntensity>, TimeTransfers<GetIntensityTransfers> },
		{ "QX_QVR_Light_SetChStsOnOff", SwitchOn, TimeExport<SwitchOn>, TimeTransfers<SwitchOnTransfers> },
		{ "QX_QVR_DO_WriteLine_dW", WriteOutputs, TimeExport<WriteOutputs>, TimeTransfers<WriteOutputsTransfers> },
	};

	printf("One bridge transfer on the simulated card (CH367DLL64 stand-in) alone:\n");
	printf("  CH367mReadIoByte   %7.1f ns\n", dRead);
	printf("  CH367mWriteIoByte  %7.1f ns\n\n", dWrite);

	printf("Exports, called with the newest of n open handles (the last one in the table),\n"
	       "beside the same transfers made directly (ns per call):\n");
	printf("  %-28s %8s %8s %10s %10s\n", "export", "handles", "ns/call", "transfers", "overhead");
	double dWorstUpTo16 = 0;
	for (const size_t nHandles : { size_t(1), size_t(16), size_t(256) })
	{
		while (handles.size() < nHandles)
			handles.push_back(QX_QVR_DeviceOpen(0, &nBoardType));
		const DeviceHandle hNewest = handles.back();
		for (const Export& e : exports)
		{
			if (e.call(nBoardType, hNewest) != RC_OK)
			{
				fprintf(stderr, "%s fails on the simulated card\n", e.pszName);
				return 1;
			}
			const double dExport = e.time(nBoardType, hNewest);
			const double dTransfers = e.timeTransfers();
			const double dOverhead = dExport - dTransfers;
			printf("  %-28s %8zu %8.1f %10.1f %10.1f\n", e.pszName, nHandles, dExport, dTransfers, dOverhead);
			if (nHandles <= 16)
				dWorstUpTo16 = std::max(dWorstUpTo16, dOverhead);
		}
	}

	printf("\nLargest library overhead with up to 16 handles open: %.1f ns per export (goal: at most %.0f ns) - %s\n",
	       dWorstUpTo16, OVERHEAD_GOAL_NS, dWorstUpTo16 <= OVERHEAD_GOAL_NS ? "met" : "NOT met");

	for (DeviceHandle hDevice : handles)
		QX_QVR_DeviceClose(hDevice);
	return 0;
}
