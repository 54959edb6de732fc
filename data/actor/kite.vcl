<VehicleFile>
	<VersionNumber>1.000000</VersionNumber>
	<Type>5</Type>
	<ModelName>kite.pob</ModelName>
	<WeaponCount>1</WeaponCount>
	<Weapon WeaponType = "0" WeaponFilename = "bastion_coax.gun"/>
	<BodyMass>4000</BodyMass>
	<MinKillEnergyToDamage>300</MinKillEnergyToDamage>
	<KillEnergyForDeath>2000</KillEnergyForDeath>
</VehicleFile>
