// winhand.cpp - the thread's maps from window, menu and device-context handles to
// the framework's objects.
#include "afximpl.h"

#include <map>

namespace {

// Permanent entries belong to their objects; temporary ones are created for
// handles that have no object and are deleted by AfxDeleteTempMaps.
template<class CObj, class HANDLE_T, HANDLE_T CObj::*pHandle>
class CHandleMap
{
public:
	~CHandleMap() { DeleteTemp(); }

	CObj* FromHandle(HANDLE_T h)
	{
		if (h == NULL)
			return NULL;
		if (CObj* pObject = LookupPermanent(h))
			return pObject;
		auto it = m_temporaryMap.find(h);
		if (it != m_temporaryMap.end())
			return it->second;
		CObj* pTemp = new CObj;
		pTemp->*pHandle = h;
		m_temporaryMap[h] = pTemp;
		return pTemp;
	}

	CObj* LookupPermanent(HANDLE_T h) const
	{
		auto it = m_permanentMap.find(h);
		return it != m_permanentMap.end() ? it->second : NULL;
	}

	void SetPermanent(HANDLE_T h, CObj* pObject) { m_permanentMap[h] = pObject; }
	void RemoveHandle(HANDLE_T h) { m_permanentMap.erase(h); }

	void DeleteTemp()
	{
		for (auto& entry : m_temporaryMap)
		{
			entry.second->*pHandle = NULL; // a temporary object never destroys its window
			delete entry.second;
		}
		m_temporaryMap.clear();
	}

private:
	std::map<HANDLE_T, CObj*> m_permanentMap;
	std::map<HANDLE_T, CObj*> m_temporaryMap;
};

CHandleMap<CWnd, HWND, &CWnd::m_hWnd> afxMapHWND;
CHandleMap<CMenu, HMENU, &CMenu::m_hMenu> afxMapHMENU;
CHandleMap<CDC, HDC, &CDC::m_hDC> afxMapHDC;

} // namespace

void AFXAPI AfxDeleteTempMaps()
{
	afxMapHWND.DeleteTemp();
	afxMapHMENU.DeleteTemp();
	afxMapHDC.DeleteTemp();
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
	return afxMapHWND.FromHandle(hWnd);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
	return hWnd != NULL ? afxMapHWND.LookupPermanent(hWnd) : NULL;
}

BOOL CWnd::Attach(HWND hWndNew)
{
	ASSERT(m_hWnd == NULL);
	if (hWndNew == NULL || m_hWnd != NULL)
		return FALSE;
	// One object per window.
	ASSERT(FromHandlePermanent(hWndNew) == NULL);
	if (FromHandlePermanent(hWndNew) != NULL)
		return FALSE;
	afxMapHWND.SetPermanent(hWndNew, this);
	m_hWnd = hWndNew;
	return TRUE;
}

HWND CWnd::Detach()
{
	HWND hWnd = m_hWnd;
	if (hWnd != NULL && FromHandlePermanent(hWnd) == this)
		afxMapHWND.RemoveHandle(hWnd);
	m_hWnd = NULL;
	m_pfnSuper = NULL;
	return hWnd;
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
	return afxMapHMENU.FromHandle(hMenu);
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
	return afxMapHDC.FromHandle(hDC);
}
