#pragma once

#include "texts/Catalogue.h"

#include <QString>

#include <initializer_list>

// A catalogue text in the run's language, for a widget; placeholders filled from `arguments`.
inline QString TextOf(TText id)
{
    const std::string_view text = Text(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline QString TextOf(TText id, std::initializer_list<TTextArgument> arguments)
{
    return QString::fromStdString(Text(id, arguments));
}
