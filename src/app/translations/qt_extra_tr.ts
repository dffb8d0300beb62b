<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Turkish for the toolkit's texts that its own catalogue (qtbase_tr, Qt 6.4) lacks. -->
<TS version="2.1" language="tr_TR" sourcelanguage="en">
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>Sürücü</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Klasör</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>Match Windows Explorer</comment>
        <translation>Klasör</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Bilinmeyen</translation>
    </message>
</context>
</TS>
