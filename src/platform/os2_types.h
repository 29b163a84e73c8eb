// Basic OS/2 types shared by the Control Program and Presentation Manager stand-ins.
//
// The definitions and guards are the ones Regina's rexxsaa.h uses, so this header, cp.h, pm.h
// and rexxsaa.h can be included together in any order. ULONG and LONG are the host's `long`
// types, as rexxsaa.h declares them.
#pragma once

#if !defined(VOID_TYPEDEFED) && !defined(VOID)
typedef void VOID;
#define VOID_TYPEDEFED
#endif
#ifndef PVOID_TYPEDEFED
typedef void* PVOID;
#define PVOID_TYPEDEFED
#endif
#ifndef CHAR_TYPEDEFED
typedef char CHAR;
#define CHAR_TYPEDEFED
#endif
#ifndef PCHAR_TYPEDEFED
typedef CHAR* PCHAR;
#define PCHAR_TYPEDEFED
#endif
#ifndef UCHAR_TYPEDEFED
typedef unsigned char UCHAR;
#define UCHAR_TYPEDEFED
#endif
#ifndef PUCHAR_TYPEDEFED
typedef UCHAR* PUCHAR;
#define PUCHAR_TYPEDEFED
#endif
#ifndef SHORT_TYPEDEFED
typedef short SHORT;
#define SHORT_TYPEDEFED
#endif
#ifndef PSHORT_TYPEDEFED
typedef SHORT* PSHORT;
#define PSHORT_TYPEDEFED
#endif
#ifndef USHORT_TYPEDEFED
typedef unsigned short USHORT;
#define USHORT_TYPEDEFED
#endif
#ifndef PUSHORT_TYPEDEFED
typedef USHORT* PUSHORT;
#define PUSHORT_TYPEDEFED
#endif
#ifndef LONG_TYPEDEFED
typedef long LONG;
#define LONG_TYPEDEFED
#endif
#ifndef PLONG_TYPEDEFED
typedef LONG* PLONG;
#define PLONG_TYPEDEFED
#endif
#ifndef ULONG_TYPEDEFED
typedef unsigned long ULONG;
#define ULONG_TYPEDEFED
#endif
typedef char* PSZ;
typedef const char* PCSZ;
typedef CHAR* PCH;
typedef ULONG* PULONG;
typedef PVOID* PPVOID;
typedef unsigned char BYTE;
typedef BYTE* PBYTE;
typedef ULONG BOOL32;

#ifndef APIENTRY
#define APIENTRY
#endif
