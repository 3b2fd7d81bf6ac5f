// afxtempl.h - CArray, the framework's typed growable array.
#pragma once

#include <afx.h>

#include <new>
#include <utility>

template<class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
	CArray() = default;
	~CArray() override { RemoveAll(); }

	INT_PTR GetSize() const { return m_nSize; }
	INT_PTR GetCount() const { return m_nSize; }

	// Sets the number of elements. nGrowBy -1 keeps the growth step; 0 (the default
	// step) grows by an eighth of the size, at least 4 and at most 1024 elements.
	void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);

	// Removes every element and releases the storage.
	void RemoveAll() { SetSize(0, -1); }

	const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
	TYPE& ElementAt(INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
	const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
	const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
	TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

	const TYPE* GetData() const { return m_pData; }
	TYPE* GetData() { return m_pData; }

	// Appends an element and returns its index.
	INT_PTR Add(ARG_TYPE newElement);

	// Removes nCount elements from nIndex on; the elements behind them move down.
	void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

private:
	INT_PTR CheckedIndex(INT_PTR nIndex) const
	{
		if (nIndex < 0 || nIndex >= m_nSize)
			AfxThrowInvalidArgException();
		return nIndex;
	}

	TYPE* m_pData = NULL;   // the elements
	INT_PTR m_nSize = 0;    // number of elements
	INT_PTR m_nMaxSize = 0; // number of elements the storage holds
	INT_PTR m_nGrowBy = 0;  // growth step; 0 for the default step
};

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
	if (nNewSize < 0)
		AfxThrowInvalidArgException();
	if (nGrowBy >= 0)
		m_nGrowBy = nGrowBy;

	if (nNewSize == 0)
	{
		for (INT_PTR i = 0; i < m_nSize; i++)
			m_pData[i].~TYPE();
		::operator delete(m_pData);
		m_pData = NULL;
		m_nSize = m_nMaxSize = 0;
		return;
	}

	if (nNewSize <= m_nMaxSize)
	{
		for (INT_PTR i = m_nSize; i < nNewSize; i++)
			::new(static_cast<void*>(m_pData + i)) TYPE();
		for (INT_PTR i = nNewSize; i < m_nSize; i++)
			m_pData[i].~TYPE();
		m_nSize = nNewSize;
		return;
	}

	INT_PTR nStep = m_nGrowBy;
	if (nStep == 0)
	{
		nStep = m_nSize / 8;
		nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
	}
	INT_PTR nNewMax = m_pData == NULL ? (nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy)
	                                  : (nNewSize < m_nMaxSize + nStep ? m_nMaxSize + nStep : nNewSize);
	if (static_cast<size_t>(nNewMax) > static_cast<size_t>(-1) / sizeof(TYPE))
		AfxThrowMemoryException();

	// Throws before anything changes when no memory is left.
	TYPE* pNewData = static_cast<TYPE*>(::operator new(static_cast<size_t>(nNewMax) * sizeof(TYPE)));
	for (INT_PTR i = 0; i < m_nSize; i++)
	{
		::new(static_cast<void*>(pNewData + i)) TYPE(std::move(m_pData[i]));
		m_pData[i].~TYPE();
	}
	for (INT_PTR i = m_nSize; i < nNewSize; i++)
		::new(static_cast<void*>(pNewData + i)) TYPE();
	::operator delete(m_pData);
	m_pData = pNewData;
	m_nSize = nNewSize;
	m_nMaxSize = nNewMax;
}

template<class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement)
{
	// The element may live in this array: copy it before the storage can move.
	TYPE element(newElement);
	const INT_PTR nIndex = m_nSize;
	SetSize(nIndex + 1, -1);
	m_pData[nIndex] = std::move(element);
	return nIndex;
}

template<class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
	if (nIndex < 0 || nCount < 0 || nCount > m_nSize - nIndex)
		AfxThrowInvalidArgException();
	for (INT_PTR i = nIndex; i + nCount < m_nSize; i++)
		m_pData[i] = std::move(m_pData[i + nCount]);
	for (INT_PTR i = m_nSize - nCount; i < m_nSize; i++)
		m_pData[i].~TYPE();
	m_nSize -= nCount;
}
