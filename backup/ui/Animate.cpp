/*
 * Shows busy state as a progress bar. Start switches to an indefinite range so the bar runs by
 * itself; Stop returns to an empty 0–1 bar without text.
 */
#include "Animate.h"

TAnimate::TAnimate(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    SetClip(TClip::CopyFiles);
    Stop();
}

void TAnimate::SetClip(TClip clip)
{
    m_clip = clip;
    // FindFolder shows the searching text, every other clip the copying one.
    setFormat(clip == TClip::FindFolder ? QStringLiteral("Procurando...") : QStringLiteral("Copiando..."));
}

// An indefinite range makes the bar run by itself.
void TAnimate::Start()
{
    m_active = true;
    setTextVisible(true);
    setRange(0, 0);
}

void TAnimate::Stop()
{
    m_active = false;
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
}
