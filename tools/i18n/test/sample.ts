<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Dialog</name>
    <message>
        <location filename="../src/ui/dialog.cpp" line="17"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/dialog.cpp" line="18"/>
        <source>Ports found :<byte value="xa"/><byte value="xd"/>Device not found<byte value="xd"/></source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed long ago</source>
        <translation type="vanished">Давно удалено</translation>
    </message>
</context>
<context>
    <name>Frame</name>
    <message>
        <location filename="../src/ui/frame.cpp" line="5"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="6"/>
        <source>Tom &amp; &quot;Jerry&quot; &lt;it&apos;s&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="7"/>
        <source>Line one
Line two	with a tab and a \ backslash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="8"/>
        <source>   Leading blanks, trailing blank </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="9"/>
        <source>Not in the table</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../src/ui/frame.cpp" line="10"/>
        <source>%n point(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="11"/>
        <source>Delete</source>
        <comment>menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="12"/>
        <source>Already done</source>
        <translation>Уже сделано</translation>
    </message>
    <message>
        <location filename="../src/ui/frame.cpp" line="13"/>
        <source>Point %1 of %2</source>
        <extracomment>%1 the point, %2 the route</extracomment>
        <translation type="unfinished"/>
    </message>
</context>
</TS>
