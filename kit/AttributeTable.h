// One table of attributes per class. A class names each of its attributes once, with the
// member setter it feeds or one of the common parse forms below, and its ApplyAttribute asks
// its base class first and then the table:
//
//   const kit::AttributeRow<CMyControl> CMyControl::kAttributes[] = {
//       {L"check", &CMyControl::ApplyCheck},                        // a member setter
//       {L"showfocus", kit::FlagField<&CMyControl::m_showFocus>{}}, // a parse form
//       {L"crtext", kit::ColorField<&CMyControl::m_textColor, kit::kAnswerOne>{}},
//   };
//
//   HRESULT CMyControl::ApplyAttribute(CString name, CString value, BOOL loading) {
//     return kit::ApplyAttributeAfter<CBase>(*this, kAttributes, name, value, loading);
//   }
//
// An unknown name answers E_FAIL. A handled one answers as its row says: 1 while loading and
// 0 otherwise (the kit's usual rule), always 1, or always 0.
#pragma once

#include <windows.h>

#include <gdiplus.h>
#include <shlwapi.h>

#include <cstddef>
#include <cwchar>
#include <type_traits>

#include "kit/ColorText.h"
#include "kit/ImageSlot.h"
#include "kit/IntText.h"
#include "platform/CString.h"

namespace kit {

enum AttributeAnswer {
  kAnswerByLoading,  // 1 while loading, 0 afterwards
  kAnswerOne,
  kAnswerZero,
};

inline HRESULT AnswerFor(AttributeAnswer answer, BOOL loading) {
  switch (answer) {
    case kAnswerOne:
      return 1;
    case kAnswerZero:
      return 0;
    case kAnswerByLoading:
    default:
      return loading ? 1 : 0;
  }
}

// A flag: a positive number or the exact text "true".
inline BOOL ParseFlagText(const CString& value) {
  return (kit::ParseIntText(value) > 0 || value == L"true") ? TRUE : FALSE;
}

// Replaces the resource XML's string references ("[name]") in an attribute text.
CString ExpandAttributeText(const CString& value);

// A font attribute: the name of an entry of the resource XML's font table, whose face
// (fitted to the system when the table was read), size and style it copies out. An empty
// or unknown name answers FALSE and changes nothing.
BOOL ReadFontAttribute(const CString& value, CString& face, int& size, int& style);

// Loads an image attribute's text into a slot: "skin:" names through the resource XML, a
// name with a dot as a skin file or package member, a number as a PNG, else BMP, resource.
BOOL LoadAttributeImage(ImageSlot& slot, const CString& value, int imageEcm, int frameCount);

template <class T>
using AttributeApply = HRESULT (*)(T& self, const CString& value, BOOL loading);

template <class T>
struct AttributeRow {
  using Setter = HRESULT (T::*)(const CString& value, BOOL loading);
  // The older public setters of the kit take the text by value.
  using ValueSetter = HRESULT (T::*)(CString value, BOOL loading);

  constexpr AttributeRow(LPCWSTR rowName, Setter rowSetter) : name(rowName), setter(rowSetter) {}
  constexpr AttributeRow(LPCWSTR rowName, ValueSetter rowSetter) : name(rowName), valueSetter(rowSetter) {}
  constexpr AttributeRow(LPCWSTR rowName, AttributeApply<T> rowApply) : name(rowName), apply(rowApply) {}

  LPCWSTR name;
  Setter setter = nullptr;
  ValueSetter valueSetter = nullptr;
  AttributeApply<T> apply = nullptr;
};

// The row named `name`, applied; E_FAIL when no row has that name.
template <class T, std::size_t N>
HRESULT ApplyAttributeRow(T& self, const AttributeRow<T> (&table)[N], const CString& name,
                          const CString& value, BOOL loading) {
  for (const AttributeRow<T>& row : table) {
    if (wcscmp(name, row.name) != 0) continue;
    if (row.setter != nullptr) return (self.*row.setter)(value, loading);
    if (row.valueSetter != nullptr) return (self.*row.valueSetter)(value, loading);
    return row.apply(self, value, loading);
  }
  return E_FAIL;
}

// The whole lookup of a class: its base class first, then its own table; E_FAIL when
// neither knows the name.
template <class Base, class T, std::size_t N>
HRESULT ApplyAttributeAfter(T& self, const AttributeRow<T> (&table)[N], const CString& name,
                            const CString& value, BOOL loading) {
  const HRESULT result = self.Base::ApplyAttribute(name, value, loading);
  return result != E_FAIL ? result : ApplyAttributeRow(self, table, name, value, loading);
}

// The parse forms. Each converts to the row's apply function of the class whose table it
// stands in, so a row may name a field of a base class too.

template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct FlagField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = ParseFlagText(value);
      return AnswerFor(Answer, loading);
    };
  }
};

// A flag read as a number: any number but 0 turns it on ("true" does not).
template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct NumberFlagField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = kit::ParseIntText(value) != 0 ? TRUE : FALSE;
      return AnswerFor(Answer, loading);
    };
  }
};

template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct IntField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = kit::ParseIntText(value);
      return AnswerFor(Answer, loading);
    };
  }
};

// An empty text keeps the colour as it was.
template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct ColorField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      ParseColorText(value, self.*Field, self.*Field);
      return AnswerFor(Answer, loading);
    };
  }
};

// A colour that, once given, replaces a default look: the mark records that it was given.
// An empty text answers E_FAIL and changes nothing.
template <auto Field, auto Mark, AttributeAnswer Answer = kAnswerByLoading>
struct MarkedColorField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      if (value.IsEmpty()) return E_FAIL;
      ParseColorText(value, self.*Field, self.*Field);
      self.*Mark = 1;
      return AnswerFor(Answer, loading);
    };
  }
};

// Six hexadecimal digits RRGGBB as a GDI colour.
template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct ColorRefField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = ParseHexColorRef(value);
      return AnswerFor(Answer, loading);
    };
  }
};

// One of a few words, each standing for a number; compared exactly ("Center" is not
// "center"). A word outside the table answers E_FAIL and changes nothing.
struct AttributeWord {
  LPCWSTR word;
  int value;
};

template <auto Field, const auto& Words, AttributeAnswer Answer = kAnswerByLoading>
struct WordField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      for (const AttributeWord& entry : Words) {
        if (wcscmp(value, entry.word) != 0) continue;
        self.*Field = static_cast<std::remove_reference_t<decltype(self.*Field)>>(entry.value);
        return AnswerFor(Answer, loading);
      }
      return E_FAIL;
    };
  }
};

// The text with its string references replaced.
template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct TextField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = ExpandAttributeText(value);
      return AnswerFor(Answer, loading);
    };
  }
};

// The text as written.
template <auto Field, AttributeAnswer Answer = kAnswerByLoading>
struct RawTextField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      self.*Field = value;
      return AnswerFor(Answer, loading);
    };
  }
};

// An image slot of the control, cut into `Frames` frames; a text that names no loadable
// image answers E_FAIL and leaves the slot empty.
template <auto Field, int Frames = 1, AttributeAnswer Answer = kAnswerByLoading>
struct ImageField {
  template <class T>
  constexpr operator AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL loading) -> HRESULT {
      if (!LoadAttributeImage(self.*Field, value, self.GetImageEcm(), Frames)) return E_FAIL;
      return AnswerFor(Answer, loading);
    };
  }
};

}  // namespace kit
