/*
 * Declares the call that returns the library version as a number.
 */
#pragma once
double TarnoLibraryVersion();
