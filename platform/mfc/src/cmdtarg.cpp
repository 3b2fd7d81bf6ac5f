// cmdtarg.cpp - CCmdTarget: message maps and the routing of commands.
#include <afxwin.h>

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
	static const AFX_MSGMAP_ENTRY _messageEntries[] =
	{
		{ 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 }
	};
	static const AFX_MSGMAP messageMap = { NULL, &_messageEntries[0] };
	return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
	return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
	for (; lpEntry->nSig != AfxSig_end; lpEntry++)
	{
		if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
			return lpEntry;
	}
	return NULL;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* /*pExtra*/, AFX_CMDHANDLERINFO* /*pHandlerInfo*/)
{
	for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL;
	     pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL)
	{
		const AFX_MSGMAP_ENTRY* lpEntry = AfxFindMessageEntry(pMap->lpEntries, WM_COMMAND, static_cast<UINT>(nCode), nID);
		if (lpEntry != NULL && lpEntry->nSig == AfxSigCmd_v)
		{
			(this->*lpEntry->pfn)();
			return TRUE;
		}
	}
	return FALSE;
}
