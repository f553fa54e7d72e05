#pragma once

#include <QString>

namespace quorlin {

// Starting the program with the user's desktop session.
class Autostart
{
public:
    virtual ~Autostart() = default;
    // Registers `program --home programDir`; false when it could not be registered.
    virtual bool enable(const QString& program, const QString& programDir) = 0;
    virtual void disable() = 0;
};

// An XDG autostart entry "Quorlin.desktop" in the user's configuration folder
// (~/.config/autostart unless XDG_CONFIG_HOME says otherwise).
class XdgAutostart : public Autostart
{
public:
    bool enable(const QString& program, const QString& programDir) override;
    void disable() override;
    static QString entryPath();
};

} // namespace quorlin
