#pragma once

#include <windows.h>

// The codes that an extension returns to the host. Any of them fails the Lingo statement.

constexpr HRESULT HostErrGeneric = 0x80040001;
constexpr HRESULT HostErrOutOfMemory = 0x80040002;
constexpr HRESULT HostErrStillInUse = 0x80040003;
constexpr HRESULT HostErrNoInterface = 0x80040004;
constexpr HRESULT HostErrNoClass = 0x80040005;

constexpr HRESULT HostErrNoObject = 0x800407D0;
constexpr HRESULT HostErrException = 0x800407D2;
constexpr HRESULT HostErrPropertyNotFound = 0x800407D5;
constexpr HRESULT HostErrBadValue = 0x800407D8;
constexpr HRESULT HostErrIntegerExpected = 0x800407D9;
constexpr HRESULT HostErrSymbolExpected = 0x800407DA;
constexpr HRESULT HostErrStringExpected = 0x800407DC;
constexpr HRESULT HostErrMethodNotFound = 0x800407DF;
// Plus the bound that the call broke, `me` not counted.
constexpr HRESULT HostErrArgCount = 0x800407E0;
constexpr HRESULT HostErrImageExpected = 0x800407EF;
constexpr HRESULT HostErrNotImplemented = 0x800407F1;
