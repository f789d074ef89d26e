// The busy animation of the wizard and the status window: one clip while
// files are searched for, another while data is copied.
#pragma once

#include <QProgressBar>

class TAnimate : public QProgressBar
{
    Q_OBJECT
public:
    enum class TClip { FindFolder, CopyFiles };

    explicit TAnimate(QWidget *parent = nullptr);

    void SetClip(TClip clip);
    TClip Clip() const { return m_clip; }
    void Start();
    void Stop();
    bool Active() const { return m_active; }

private:
    TClip m_clip = TClip::CopyFiles;
    bool m_active = false;
};
