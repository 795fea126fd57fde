// SPDX-License-Identifier: GPL-3.0-or-later
// Linked with every object of one layer and the layers below it: the link
// fails when the layer calls up into a higher one.
int main() { return 0; }
