// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

// Where everything sits, in client pixels. Step buttons are given in their resting form;
// raising one lifts its top by 5 and widens it by 5 to the right.
namespace Layout {
inline constexpr QSize Client{502, 447};

// clang-format off
//                                 left  top width height
inline constexpr QRect Picture     {  0,    0, 500, 375}; // Image1 .. Image8, stacked
inline constexpr QRect Label5      {181,  384,  68,  17}; // "Restzeit:"
inline constexpr QRect Label6      {248,  384,  42,  16}; // the seconds left
inline constexpr QRect Label1      { 88,  408, 409,  33}; // the message line
inline constexpr QRect Malmal      { 96,  384,  75,  17};
inline constexpr QRect Lassehen    {297,  384,  89,  17};
inline constexpr QRect Hallo       {  8,  384,  75,  17};
inline constexpr QRect Bewegmich   {401,  384,  89,  17};
inline constexpr QRect Loudspeaker {  8,  408,  73,  33}; // BitBtn1 and BitBtn2, on one spot
inline constexpr QRect Memo1       {  8,    8, 481, 353}; // the greeting card
// clang-format on

inline constexpr int RestingTop = 384;
inline constexpr int RestingHeight = 17;
inline constexpr int RaisedTop = 379;
inline constexpr int RaisedHeight = 22;
inline constexpr int RaisedWidening = 5;

inline constexpr QSize GlyphSize{25, 25};
} // namespace Layout
