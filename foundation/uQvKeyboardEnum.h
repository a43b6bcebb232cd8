#pragma once

// The on-screen keyboard's layouts, in the order its messages number them.
enum TKeyboardType { kt_Num, kt_AlfaNum, kt_Full, kt_AlfaNumSE };
