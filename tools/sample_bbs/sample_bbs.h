// The sample-BBS generator's writers: a compact description of a BBS and
// the code that writes its files. (Filled in with the BBS data work.)
#pragma once
