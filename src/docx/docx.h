#pragma once
// The builders of documents from model replies, in one include: the shared
// conventions and procedural documents, defence documents with the reading
// copy, catalogue documents, and the track-changes writer. Chat answers are
// included on their own (docx/answer.h).
#include "docx/catalogue.h"
#include "docx/criminal.h"
#include "docx/procedural.h"
#include "docx/redline.h"
